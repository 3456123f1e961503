#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/UITouch.h"

namespace platform {

// One finger's change, in window coordinates, as the desktop host or a test reports it.
struct TouchInput {
    int finger = 0;
    Point location;
    UITouchPhase phase = UITouchPhase::Began;
};

// The top of a view tree and the door for touches. A window starts hidden; makeKeyAndVisible shows
// it and makes it the key window.
//
// Touch delivery, for each event: a new touch goes to the view that hit-testing finds under it
// (nothing happens when none is found) and to the gesture recognizers of that view and its
// ancestors, nearest first, that are enabled and whose delegate accepts it. The recognizers see each
// event first (see UIGestureRecognizer for how they exclude one another); then the views see the touches that no
// recognizer has cancelled for them (see UIGestureRecognizer::cancelsTouchesInView), through their touches… methods,
// which pass unhandled touches along the responder chain.
class UIWindow : public UIView {
public:
    // Frame: the main screen's bounds.
    UIWindow();
    explicit UIWindow(Rect frame);

    std::string_view className() const override { return "UIWindow"; }

    // The window itself.
    std::shared_ptr<UIWindow> window() const override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static std::shared_ptr<UIWindow> keyWindow();

    // The screen at the root of the window, kept alive by it. The screens layer shows the screen's
    // view from UIResponder::didBecomeRootViewController.
    void setRootViewController(std::shared_ptr<UIResponder> controller);
    std::shared_ptr<UIResponder> rootViewController() const { return rootViewController_; }

    // Goes up by at least one with every visible change in the window's tree (geometry, looks,
    // content, the tree itself): the renderer draws again when it differs from the one it drew.
    std::uint64_t displayVersion() const { return displayVersion_; }

    // Touch entry: every input of one call is one event, stamped with the process clock's time. A
    // Began for a finger already down, or another phase for a finger that is not down, is ignored.
    void sendTouches(const std::vector<TouchInput>& inputs);
    void touchDown(Point location, int finger = 0);
    void touchMove(Point location, int finger = 0);
    void touchUp(Point location, int finger = 0);

    // Whole gestures made of realistic touch sequences, each at the current clock time (no time
    // passes inside them). They use fingers 0 and 1.
    void tap(Point location);
    // One finger down at `from`, `steps` moves along the straight line, up at `to`.
    void pan(Point from, Point to, int steps = 10);
    // Two fingers on a horizontal line through `centre`, moving apart (or together) from
    // `fromDistance` to `toDistance` between them.
    void pinch(Point centre, double fromDistance, double toDistance, int steps = 10);
    // Two fingers `distance` apart around `centre`, the line between them turning from `fromAngle`
    // to `toAngle` (radians, clockwise on screen, 0 = horizontal).
    void rotate(Point centre, double distance, double fromAngle, double toAngle, int steps = 10);

private:
    friend class UIView;

    void noteDisplayChange() { ++displayVersion_; }

    std::shared_ptr<UITouch> updateTouch(const TouchInput& input, TimePoint time);
    void startTouch(UITouch& touch, const TouchInput& input, TimePoint time);
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizersFor(const UIView& hitView, const UITouch& touch) const;
    void deliverToRecognizers(const UITouchSet& changed, const UIEvent& event);
    void failWaitingRecognizersAround(const UIGestureRecognizer& winner, const UITouchSet& touches);
    void deliverToViews(const UITouchSet& changed, const UIEvent& event);
    void sendCancellations(const UITouchSet& changed, const UIEvent& event);
    bool viewTakesAnotherTouch(const UIView& view, const UITouch& touch) const;
    void forgetLiftedTouches();

    std::shared_ptr<UIResponder> rootViewController_;
    std::uint64_t displayVersion_ = 0;
    std::map<int, std::shared_ptr<UITouch>> touches_;
    TimePoint lastLiftTime_ = 0;
    Point lastLiftLocation_;
    int lastTapCount_ = 0;
};

}  // namespace platform

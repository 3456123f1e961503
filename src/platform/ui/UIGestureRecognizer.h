#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/ui/ActionTarget.h"
#include "platform/ui/UIResponder.h"

namespace platform {

class UIGestureRecognizer;
class UITouch;
class UIView;
class UIWindow;

enum class UIGestureRecognizerState {
    Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed,
    // A discrete gesture (a tap) ends as soon as it is recognized.
    Recognized = Ended,
};

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    // Asked before a recognizer begins or recognizes; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
    // Asked once for each new touch in the recognizer's view; a refused touch never reaches it.
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, const UITouch&) { return true; }
};

// Turns the touches in its view (and the view's subviews) into a gesture and sends its actions at
// each change of state: Began, Changed, Ended (Recognized) and Cancelled; Failed sends nothing.
//
// Recognizers see touches independently of one another, with one exclusion: a gesture that begins
// or is recognized fails the recognizers of the views around its own view (its ancestors) that are
// still Possible and share one of its touches, so the innermost gesture wins. Nothing else excludes:
// recognizers of one view, or of a view around an earlier recognized gesture, may all recognize, and
// none waits for another to fail (a single tap around a view with a double tap recognizes at the
// first tap; the double tap still recognizes at the second). A tap that still waits for its next
// tap stays Possible until a later touch shows the wait was too long; no timer runs. A recognizer
// that has ended, failed or been cancelled keeps that state (and its last values) until the next
// touch reaches it.
//
// Gesture actions go straight to their targets; they do not pass through UIControl's action step
// or its tracking hook. Create recognizers with std::make_shared; their view owns them.
class UIGestureRecognizer : public NSObject, public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    UIGestureRecognizer() = default;
    UIGestureRecognizer(std::weak_ptr<ActionTarget> target, std::string selector);
    ~UIGestureRecognizer() override = default;
    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

    std::string_view className() const override { return "UIGestureRecognizer"; }

    void addTarget(std::weak_ptr<ActionTarget> target, std::string selector);
    // An empty selector removes every action of the target.
    void removeTarget(const ActionTarget* target, std::string_view selector = {});

    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a gesture under way cancels it.
    void setEnabled(bool enabled);
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    // True by default: once the gesture has begun (or a discrete one is recognized), the views
    // under its touches receive touchesCancelled and no more of those touches.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // The centre of the fingers it tracks (their last place once all are lifted), in `view`'s
    // coordinates, or the window's when `view` is null.
    Point locationInView(const UIView* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(std::size_t index, const UIView* view) const;

protected:
    // The touches the window hands over. The base class keeps the list of tracked touches: it adds
    // new ones before touchesBegan and drops lifted ones before touchesEnded/touchesCancelled.
    // None is called while the recognizer has ended, failed or been cancelled.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);
    // Back to Possible: subclasses forget the gesture's values here.
    virtual void reset();

    // Ends a continuous gesture (pan, pinch, rotation): in `whenUnderWay` (Ended or Cancelled) when
    // it had begun, Failed when it never did.
    void finishContinuousGesture(UIGestureRecognizerState whenUnderWay);

    // Moving to Began or Recognized first asks the delegate and every view its touches landed on
    // since it last started (gestureRecognizerShouldBegin); a refusal fails the recognizer instead.
    void setState(UIGestureRecognizerState state);
    const UITouchSet& trackedTouches() const { return touches_; }
    // Centroid of the tracked touches in window coordinates (the last one when none is tracked).
    Point centroidInWindow() const;
    // A displacement in window coordinates, seen in `view`'s coordinates (the window's when null).
    Point vectorInView(Point windowVector, const UIView* view) const;
    Point vectorFromView(Point vector, const UIView* view) const;

private:
    friend class UIView;
    friend class UIWindow;

    struct TargetAction {
        std::weak_ptr<ActionTarget> target;
        std::string selector;
    };

    bool isFinished() const;
    bool mayBegin();
    void sendActions();
    void rememberCentroid();
    void deliverBegan(const UITouchSet& touches, const UIEvent& event);
    void deliverMoved(const UITouchSet& touches, const UIEvent& event);
    void deliverEnded(const UITouchSet& touches, const UIEvent& event, bool cancelled);
    void restart();

    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    std::vector<TargetAction> targets_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    // Goes up each time a gesture begins or is recognized.
    unsigned starts_ = 0;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    UITouchSet touches_;
    std::vector<std::weak_ptr<UIView>> gestureViews_;
    std::weak_ptr<UIWindow> window_;
    Point lastCentroid_;
};

}  // namespace platform

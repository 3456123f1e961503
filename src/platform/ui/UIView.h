#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry/AffineTransform.h"
#include "platform/geometry/Geometry.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIViewAnimationOptions.h"

namespace platform {

class CALayer;
class UIGestureRecognizer;
class UIWindow;

// How a view's content is fitted into its bounds (used by image views).
enum class UIViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// A rectangle of the headless user-interface model: geometry, looks and a place in the view tree.
// Nothing is drawn here; a renderer reads the model, and each window counts the visible changes in
// its tree (UIWindow::displayVersion) so the renderer knows when to draw again.
//
// Views are shared objects: create them with std::make_shared. A superview owns its subviews and a
// view owns its gesture recognizers; superview, window and delegates are weak.
//
// Geometry follows the platform's layer model. `center` is the position of the anchor point in the
// superview; `bounds` is the view's own coordinate space (its origin is the scroll offset of a
// scroll view); `transform` turns and scales the bounds around the anchor point; `frame` is the
// upright box around the transformed bounds in the superview.
class UIView : public UIResponder, public std::enable_shared_from_this<UIView> {
public:
    UIView();
    explicit UIView(Rect frame);
    ~UIView() override;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    std::string_view className() const override { return "UIView"; }

    // Geometry.
    Rect frame() const;
    // Sets the bounds' size and the centre so that, for an upright transform, the frame becomes
    // `frame`. With another transform the size is `frame`'s size taken back through the transform
    // and the anchor point lands where it lies in `frame` (origin + anchor × size), as the
    // platform's layers do.
    virtual void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(Rect bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    // In unit coordinates of the bounds; (0.5, 0.5) by default. Moving it keeps the centre, so the
    // frame moves.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchorPoint);

    // Converting between coordinate systems, through every transform and bounds origin on the way.
    // A null view means the window (or the top of the tree when the view is in no window).
    Point convertPointToView(Point point, const UIView* view) const;
    Point convertPointFromView(Point point, const UIView* view) const;
    Rect convertRectToView(const Rect& rect, const UIView* view) const;
    Rect convertRectFromView(const Rect& rect, const UIView* view) const;

    // Looks and layer properties.
    int tag() const { return tag_; }
    void setTag(int tag);
    UIColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(UIColor color);
    double alpha() const { return alpha_; }
    // Clamped to 0…1.
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    UIColor borderColor() const { return borderColor_; }
    void setBorderColor(UIColor color);

    // Touches.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    // Without it the view's own touch methods see only its first finger; its gesture recognizers
    // see every finger either way.
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled);
    // The deepest visible, touchable view under `point` (in this view's coordinates), trying the
    // frontmost subviews first. Hidden views, views with an alpha below 0.01 and views that take no
    // touches are skipped with everything inside them; only points inside the bounds count, even
    // for subviews that stick out of a view that does not clip them.
    virtual std::shared_ptr<UIView> hitTest(Point point, const UIEvent* event);
    virtual bool pointInside(Point point, const UIEvent* event) const;
    // Asked when a gesture recognizer that received touches in this view is about to begin or
    // recognize; answering false makes it fail.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);

    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // The screen whose root view this is: it becomes the view's next responder, ahead of the
    // superview. Set by the screens layer.
    void setOwningResponder(std::weak_ptr<UIResponder> responder);
    std::shared_ptr<UIResponder> nextResponder() const override;

    // The view tree. A view that is already a subview elsewhere moves; adding a view to itself or to
    // one of its own subviews does nothing.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    virtual std::shared_ptr<UIWindow> window() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    // An index past the end appends.
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index);
    // A sibling that is not a subview appends (above) or puts the view at the back (below).
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const UIView* view);
    void sendSubviewToBack(const UIView* view);
    // Depth-first, this view first.
    std::shared_ptr<UIView> viewWithTag(int tag);
    bool isDescendantOfView(const UIView* view) const;

    // Layout: a view whose size changed, or that asked for it, runs layoutSubviews on the next
    // layoutIfNeeded. Windows lay out their tree before each touch event.
    void setNeedsLayout();
    void layoutIfNeeded();

    // Counts a visible change in the window's display version.
    void setNeedsDisplay();

    // The view's layer (see CALayer), made on first use.
    CALayer& layer();

    // Runs `animations` at once, so the model holds the final values, and records every change it
    // makes to a view's frame, centre, transform, alpha or background colour as a basic animation
    // on that view's layer (keys "bounds", "position", "transform", "opacity", "backgroundColor")
    // for the renderer to play. The completion runs with true once delay + duration has passed on
    // the main run loop, never for a Repeat animation. Blocks may nest; a change belongs to the
    // innermost.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});

protected:
    virtual void layoutSubviews();

    virtual void willMoveToSuperview(UIView* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(UIWindow* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(UIView& subview);
    virtual void willRemoveSubview(UIView& subview);

    // Assigns and counts a visible change when the value differs; answers whether it did.
    template <class T>
    bool assignVisible(T& field, const T& value) {
        if (field == value) {
            return false;
        }
        field = value;
        setNeedsDisplay();
        return true;
    }

private:
    friend class UIWindow;

    // Lets an animation block note the values before its first change to this view.
    void willChangeAnimatableProperty();

    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;
    // Through every ancestor, the top of the tree's own geometry included, and back.
    Point toScreen(Point point) const;
    Point fromScreen(Point point) const;
    const UIView* windowOrTop() const;
    void placeSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void moveTreeToWindow(const std::shared_ptr<UIWindow>& window);
    void notifyWillMoveToWindow(UIWindow* window);
    void assignWindow(const std::weak_ptr<UIWindow>& window);
    void notifyDidMoveToWindow();
    std::size_t indexOfSubview(const UIView* view) const;
    std::optional<std::size_t> indexAmongOthers(const UIView* sibling, const UIView* moving) const;

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    Point anchorPoint_{0.5, 0.5};
    int tag_ = 0;
    UIColor backgroundColor_ = UIColor::clear();
    double alpha_ = 1;
    bool hidden_ = false;
    bool clipsToBounds_ = false;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    UIColor borderColor_ = UIColor::black();
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool needsLayout_ = true;
    // This view or one below it waits for layout, so layoutIfNeeded skips the trees that do not.
    bool layoutPendingBelow_ = true;

    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIWindow> window_;
    std::weak_ptr<UIResponder> owningResponder_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    std::shared_ptr<CALayer> layer_;
};

}  // namespace platform

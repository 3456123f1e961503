/*
 * Holds a view's geometry, its look setters, hit testing and display notification for the headless
 * view model. A point moves one level at a time. toSuperview takes off the bounds origin and the
 * anchor offset, applies the transform and adds the centre, and fromSuperview undoes this with the
 * inverted transform. Conversions between any two views pass through the top of the tree
 * (toScreen, then fromScreen), and a rectangle converts by its four corners, giving the upright
 * box around them. Visible setters go through assignVisible, so only real changes count in the
 * window's display version. Animatable setters first call willChangeAnimatableProperty, so an
 * animation block can note the old value.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <limits>

#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

// hitTest skips a view whose alpha is below this, along with all its subviews, even though such a
// view may still be drawn faintly.
constexpr double kMinimumTouchableAlpha = 0.01;

// Both coordinates are NaN, and arithmetic on NaN stays NaN, so further conversions up or down the
// tree keep the point nowhere.
Point nowhere() { return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}; }

// Starts from the first corner, so no infinite sentinels are needed. For example, corners (1,2),
// (4,-1), (-2,5) and (3,3) give x from -2 to 4 and y from -1 to 5, so the box is {-2, -1, 6, 6}.
Rect boundingBox(const Point (&corners)[4]) {
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace

UIView::UIView() = default;

// The bounds origin keeps its default and only the size is taken. With the default anchor, frame
// {10, 20, 100, 40} gives the centre (60, 40).
UIView::UIView(Rect frame) {
    bounds_.size = frame.size;
    center_ = {frame.origin.x + anchorPoint_.x * frame.size.width, frame.origin.y + anchorPoint_.y * frame.size.height};
}

UIView::~UIView() = default;

// Maps all four bounds corners, so a rotated view's frame is larger than its bounds.
Rect UIView::frame() const {
    const Point corners[] = {toSuperview(bounds_.origin), toSuperview({bounds_.maxX(), bounds_.minY()}),
                             toSuperview({bounds_.minX(), bounds_.maxY()}),
                             toSuperview({bounds_.maxX(), bounds_.maxY()})};
    return boundingBox(corners);
}

void UIView::setFrame(Rect frame) {
    Size size = frame.size;
    // The inverse's translation is zeroed so that only its scale and rotation change the size. For
    // example, a 2× scale with a frame size of 100×40 gives bounds of 50×20. A transform that
    // cannot be inverted leaves the frame's size as it is.
    if (!transform_.isIdentity()) {
        if (const auto inverse = transform_.inverted()) {
            AffineTransform linear = *inverse;
            linear.tx = 0;
            linear.ty = 0;
            size = linear.apply(Rect(Point{}, frame.size)).size;
        }
    }
    // Keeps the bounds origin, which is the scroll offset.
    setBounds(Rect(bounds_.origin, size));
    // toSuperview adds the transform's translation after the centre, so it is subtracted here to
    // put the anchor at origin + anchor × size. For example, frame {0, 0, 100, 40} with tx = 10
    // gives centre (40, 20), and the anchor shows at (50, 20).
    setCenter({frame.origin.x + anchorPoint_.x * frame.size.width - transform_.tx,
               frame.origin.y + anchorPoint_.y * frame.size.height - transform_.ty});
}

void UIView::setBounds(Rect bounds) {
    // Must come before the assignment so that an animation block sees the old value.
    willChangeAnimatableProperty();
    // Compared before assignVisible overwrites bounds_. A change of origin alone, such as
    // scrolling, counts as visible but asks for no layout.
    const bool resized = bounds.size != bounds_.size;
    if (assignVisible(bounds_, bounds) && resized) {
        setNeedsLayout();
    }
}

void UIView::setCenter(Point center) {
    willChangeAnimatableProperty();
    assignVisible(center_, center);
}

void UIView::setTransform(const AffineTransform& transform) {
    willChangeAnimatableProperty();
    assignVisible(transform_, transform);
}

// No willChangeAnimatableProperty call, so animation blocks do not record anchor changes.
void UIView::setAnchorPoint(Point anchorPoint) { assignVisible(anchorPoint_, anchorPoint); }

// With bounds {0, 0, 100, 40}, the default anchor, centre (60, 40) and an identity transform, (0,
// 0) gives fromAnchor (-50, -20) and maps to (10, 20).
Point UIView::toSuperview(Point point) const {
    const Point fromAnchor{point.x - bounds_.origin.x - anchorPoint_.x * bounds_.size.width,
                           point.y - bounds_.origin.y - anchorPoint_.y * bounds_.size.height};
    const Point turned = transform_.apply(fromAnchor);
    return {center_.x + turned.x, center_.y + turned.y};
}

// A view whose transform flattens it has no inside: its points are nowhere (not a number), which no
// rectangle contains.
Point UIView::fromSuperview(Point point) const {
    const auto inverse = transform_.inverted();
    if (!inverse) {
        return nowhere();
    }
    const Point fromAnchor = inverse->apply(Point{point.x - center_.x, point.y - center_.y});
    return {fromAnchor.x + anchorPoint_.x * bounds_.size.width + bounds_.origin.x,
            fromAnchor.y + anchorPoint_.y * bounds_.size.height + bounds_.origin.y};
}

// Applies this view's own step too, then each ancestor's up to the top.
Point UIView::toScreen(Point point) const {
    for (const UIView* view = this; view != nullptr;) {
        point = view->toSuperview(point);
        const auto parent = view->superview();
        view = parent.get();
    }
    return point;
}

// Ancestors are collected from the parent upward and then applied from the top down, and this
// view's step comes last, which is the exact reverse of toScreen.
Point UIView::fromScreen(Point point) const {
    std::vector<std::shared_ptr<const UIView>> ancestors;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        ancestors.push_back(parent);
    }
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        point = (*ancestor)->fromSuperview(point);
    }
    return fromSuperview(point);
}

// A view with no superview is its own top.
const UIView* UIView::windowOrTop() const {
    const UIView* top = this;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        top = parent.get();
    }
    return top;
}

// Both sides meet at the top-of-tree space. For views in separate trees, this treats the two tops
// as sharing one space.
Point UIView::convertPointToView(Point point, const UIView* view) const {
    const UIView* target = view != nullptr ? view : windowOrTop();
    return target->fromScreen(toScreen(point));
}

Point UIView::convertPointFromView(Point point, const UIView* view) const {
    const UIView* source = view != nullptr ? view : windowOrTop();
    return fromScreen(source->toScreen(point));
}

// Under rotation the result is the enclosing box, so converting there and back can make a
// rectangle grow.
Rect UIView::convertRectToView(const Rect& rect, const UIView* view) const {
    const Point corners[] = {
        convertPointToView(rect.origin, view), convertPointToView({rect.maxX(), rect.minY()}, view),
        convertPointToView({rect.minX(), rect.maxY()}, view), convertPointToView({rect.maxX(), rect.maxY()}, view)};
    return boundingBox(corners);
}

Rect UIView::convertRectFromView(const Rect& rect, const UIView* view) const {
    const Point corners[] = {
        convertPointFromView(rect.origin, view), convertPointFromView({rect.maxX(), rect.minY()}, view),
        convertPointFromView({rect.minX(), rect.maxY()}, view), convertPointFromView({rect.maxX(), rect.maxY()}, view)};
    return boundingBox(corners);
}

// Tag, touch and multi-touch settings change nothing drawn, so they skip assignVisible and count
// no display change.
void UIView::setTag(int tag) { tag_ = tag; }

void UIView::setBackgroundColor(UIColor color) {
    willChangeAnimatableProperty();
    assignVisible(backgroundColor_, color);
}

void UIView::setAlpha(double alpha) {
    willChangeAnimatableProperty();
    // Clamping comes before the comparison. For example, setting 1.5 on a view already at 1 stores
    // 1 and counts nothing.
    assignVisible(alpha_, std::clamp(alpha, 0.0, 1.0));
}

void UIView::setHidden(bool hidden) { assignVisible(hidden_, hidden); }

void UIView::setClipsToBounds(bool clips) { assignVisible(clipsToBounds_, clips); }

void UIView::setContentMode(UIViewContentMode mode) { assignVisible(contentMode_, mode); }

void UIView::setCornerRadius(double radius) { assignVisible(cornerRadius_, radius); }

void UIView::setBorderWidth(double width) { assignVisible(borderWidth_, width); }

void UIView::setBorderColor(UIColor color) { assignVisible(borderColor_, color); }

void UIView::setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

void UIView::setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

// The point must pass this view's pointInside before any subview is tried, so a subview's part
// outside these bounds is never hit.
std::shared_ptr<UIView> UIView::hitTest(Point point, const UIEvent* event) {
    if (!userInteractionEnabled_ || hidden_ || alpha_ < kMinimumTouchableAlpha || !pointInside(point, event)) {
        return nullptr;
    }
    // Iterates over a copy, so a hitTest override that changes the tree cannot invalidate the
    // loop.
    const auto frontToBack = subviews_;
    for (auto subview = frontToBack.rbegin(); subview != frontToBack.rend(); ++subview) {
        // Each subview gets the point in its own space. A flattened subview receives NaN and
        // misses.
        if (auto hit = (*subview)->hitTest((*subview)->fromSuperview(point), event)) {
            return hit;
        }
    }
    // Yields null when the view is not owned by a shared_ptr, so such a view never reports itself
    // as hit.
    return weak_from_this().lock();
}

bool UIView::pointInside(Point point, const UIEvent*) const { return bounds_.contains(point); }

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }

// A view in no window counts nothing.
void UIView::setNeedsDisplay() {
    if (auto window = this->window()) {
        window->noteDisplayChange();
    }
}

}  // namespace platform

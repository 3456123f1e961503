/*
 * Turns one touch into content-offset changes. touchesBegan records the finger's position in the
 * superview and the offset at that moment. touchesMoved maps the finger's travel, through the
 * inverse of the view's transform, into a new offset on each scrollable axis. touchesEnded or
 * touchesCancelled then settles the offset through finishDrag. Each offset change made here goes
 * through setBounds, the only place that tells the delegate scrollViewDidScroll. dragging_ is set
 * by the first move that really changes the offset, so a touch that never scrolls reports no drag
 * callbacks at all.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIEvent.h"

namespace platform {

void UIScrollView::setBounds(Rect bounds) {
    // Compared before the base call, since afterwards the old origin is gone; a change of size
    // alone tells the delegate nothing.
    const bool scrolled = bounds.origin != this->bounds().origin;
    UIView::setBounds(bounds);
    if (scrolled) {
        if (auto delegate = delegate_.lock()) {
            delegate->scrollViewDidScroll(*this);
        }
    }
}

void UIScrollView::setContentSize(Size size) { assignVisible(contentSize_, size); }

// Keeps the size and moves only the origin, so the delegate hears of it through setBounds.
void UIScrollView::setContentOffset(Point offset) { setBounds(Rect(offset, bounds().size)); }

void UIScrollView::setContentOffset(Point offset, bool) { setContentOffset(offset); }

void UIScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    assignVisible(showsHorizontalScrollIndicator_, shows);
}

void UIScrollView::setShowsVerticalScrollIndicator(bool shows) { assignVisible(showsVerticalScrollIndicator_, shows); }

Point UIScrollView::maximumOffset() const {
    return {std::max(0.0, contentSize_.width - bounds().size.width),
            std::max(0.0, contentSize_.height - bounds().size.height)};
}

// Measured in the superview because scrolling shifts this view's own coordinates along with the
// content, which would make a finger that follows the content seem not to move.
Point UIScrollView::fingerInSuperview(const UITouch& touch) const {
    const auto parent = superview();
    return touch.locationInView(parent.get());
}

void UIScrollView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (!scrollEnabled_) {
        UIView::touchesBegan(touches, event);
        return;
    }
    // While one touch drags, any other touch is ignored, and only the first touch of a new set is
    // followed.
    if (dragTouch_ || touches.empty()) {
        return;
    }
    dragTouch_ = touches.front();
    dragStartFinger_ = fingerInSuperview(*dragTouch_);
    dragStartOffset_ = contentOffset();
}

// Example with bounces on and maximum 100: start 90 and moved 30 want 120, giving 100 + 20 / 2 =
// 110, while moved -100 wants -10, giving -5. Without bounces these give 100 and 0.
double UIScrollView::dragAxis(double start, double moved, double maximum) const {
    const double wanted = start + moved;
    if (wanted < 0) {
        return bounces_ ? wanted / 2 : 0;
    }
    if (wanted > maximum) {
        return bounces_ ? maximum + (wanted - maximum) / 2 : maximum;
    }
    return wanted;
}

void UIScrollView::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    if (!scrollEnabled_) {
        UIView::touchesMoved(touches, event);
        return;
    }
    if (!dragTouch_ || std::find(touches.begin(), touches.end(), dragTouch_) == touches.end()) {
        return;
    }
    const Point finger = fingerInSuperview(*dragTouch_);
    // Start minus current, so a finger moving up or left gives a positive move that raises the
    // offset and the content follows the finger.
    Point moved{dragStartFinger_.x - finger.x, dragStartFinger_.y - finger.y};
    // The move is in the superview's coordinates; the inverse transform brings it into the view's
    // own, so a scaled or rotated scroll view still tracks the finger. A transform without an
    // inverse leaves the move unchanged.
    if (const auto inverse = transform().inverted()) {
        moved = inverse->applyToVector(moved);
    }
    const Point maximum = maximumOffset();
    // An axis whose content fits keeps its current offset, so a drag never scrolls it, even with
    // bounces on.
    const bool horizontal = contentSize_.width > bounds().size.width;
    const bool vertical = contentSize_.height > bounds().size.height;
    const Point offset{horizontal ? dragAxis(dragStartOffset_.x, moved.x, maximum.x) : contentOffset().x,
                       vertical ? dragAxis(dragStartOffset_.y, moved.y, maximum.y) : contentOffset().y};
    // An unchanged offset does not start a drag, so dragging_ stays false and no delegate is told.
    if (offset == contentOffset()) {
        return;
    }
    // Holds the view alive through the delegate calls and setContentOffset, since a delegate may
    // drop the last outside reference to it.
    const auto keepAlive = weak_from_this().lock();
    if (!dragging_) {
        dragging_ = true;
        if (auto delegate = delegate_.lock()) {
            delegate->scrollViewWillBeginDragging(*this);
        }
    }
    setContentOffset(offset);
}

void UIScrollView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (!scrollEnabled_) {
        UIView::touchesEnded(touches, event);
        return;
    }
    if (dragTouch_ && std::find(touches.begin(), touches.end(), dragTouch_) != touches.end()) {
        dragTouch_.reset();
        finishDrag();
    }
}

void UIScrollView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    if (!scrollEnabled_) {
        UIView::touchesCancelled(touches, event);
        return;
    }
    if (dragTouch_ && std::find(touches.begin(), touches.end(), dragTouch_) != touches.end()) {
        dragTouch_.reset();
        finishDrag();
    }
}

Point UIScrollView::settledOffset() const {
    const Point maximum = maximumOffset();
    const Size page = bounds().size;
    Point offset = contentOffset();
    // Example with a 320-point page: offset 500 gives round(1.5625) = 2 pages, that is 640, before
    // the clamp.
    if (pagingEnabled_) {
        if (page.width > 0) {
            offset.x = std::round(offset.x / page.width) * page.width;
        }
        if (page.height > 0) {
            offset.y = std::round(offset.y / page.height) * page.height;
        }
    }
    // Clamping after rounding makes a last page shorter than the bounds settle at the maximum
    // offset rather than past it.
    return {std::clamp(offset.x, 0.0, maximum.x), std::clamp(offset.y, 0.0, maximum.y)};
}

void UIScrollView::finishDrag() {
    // Reached from a lift that never scrolled; returns without any callback.
    if (!dragging_) {
        return;
    }
    const auto keepAlive = weak_from_this().lock();
    dragging_ = false;
    const Point target = settledOffset();
    // Without paging, the target differs from the offset only when the drag ended beyond an edge,
    // since the target is then just the clamped offset.
    const bool settles = pagingEnabled_ || target != contentOffset();
    // Locked once so both callbacks go to the same delegate even if the first one replaces it.
    const auto delegate = delegate_.lock();
    if (delegate) {
        delegate->scrollViewDidEndDragging(*this, settles);
    }
    if (!settles) {
        return;
    }
    setContentOffset(target);
    if (delegate) {
        delegate->scrollViewDidEndDecelerating(*this);
    }
}

}  // namespace platform

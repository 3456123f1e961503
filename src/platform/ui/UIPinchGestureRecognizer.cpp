/*
 * Measures the distance between the first two tracked touches, in window coordinates. The scale is
 * the current distance over a base distance, times a base scale. setScale, or a finger swapped in,
 * moves the base, so the scale continues from its value then.
 */
#include "platform/ui/UIPinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UIEvent.h"

namespace platform {

double UIPinchGestureRecognizer::scale() const {
    // For example, fingers 100 apart that move to 150 give 1.5; after setScale(1) at 150, a move
    // to 300 gives 2. Before measuring starts, the base scale is returned.
    return baseDistance_ > 0 ? baseScale_ * currentDistance_ / baseDistance_ : baseScale_;
}

void UIPinchGestureRecognizer::setScale(double scale) {
    baseScale_ = scale;
    baseDistance_ = currentDistance_;
}

double UIPinchGestureRecognizer::fingerDistance() const {
    // Callers make sure at least two touches are tracked before this is called.
    const Point first = trackedTouches()[0]->locationInView(nullptr);
    const Point second = trackedTouches()[1]->locationInView(nullptr);
    return std::hypot(second.x - first.x, second.y - first.y);
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, const UIEvent&) {
    // The start distance is taken once, from the first two fingers; later touch-downs do not
    // change it.
    if (measuring_ || numberOfTouches() < 2) {
        return;
    }
    measuring_ = true;
    startDistance_ = fingerDistance();
    baseDistance_ = startDistance_;
    currentDistance_ = startDistance_;
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent&) {
    if (!measuring_) {
        return;
    }
    currentDistance_ = fingerDistance();
    if (state() != UIGestureRecognizerState::Possible) {
        setState(UIGestureRecognizerState::Changed);
    } else if (std::abs(currentDistance_ - startDistance_) >= kPinchThreshold) {
        setState(UIGestureRecognizerState::Began);
    }
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent&) {
    if (numberOfTouches() >= 2) {
        // Another finger takes the lifted one's place: the scale carries on from where it was.
        baseScale_ = scale();
        // For example, at scale 1.5, a new pair 200 apart makes 200 the base distance, and the
        // scale stays 1.5 until the fingers move.
        baseDistance_ = fingerDistance();
        currentDistance_ = baseDistance_;
        return;
    }
    finishContinuousGesture(UIGestureRecognizerState::Ended);
}

void UIPinchGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent&) {
    finishContinuousGesture(UIGestureRecognizerState::Cancelled);
}

void UIPinchGestureRecognizer::reset() {
    measuring_ = false;
    startDistance_ = 0;
    baseDistance_ = 0;
    currentDistance_ = 0;
    // Everything returns to the starting values, with a base scale of 1, for the next gesture.
    baseScale_ = 1;
}

}  // namespace platform

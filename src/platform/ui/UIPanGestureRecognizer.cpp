/*
 * Tracks the centroid of the touches in window coordinates against an origin. The translation is
 * centroid minus origin, and the velocity is the centroid's step over the time between moves. When
 * a finger is added or lifted, the origin moves by the same amount as the centroid, so the
 * translation does not jump.
 */
#include "platform/ui/UIPanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UIEvent.h"

namespace platform {

Point UIPanGestureRecognizer::translationInView(const UIView* view) const {
    const Point centroid = centroidInWindow();
    return vectorInView({centroid.x - origin_.x, centroid.y - origin_.y}, view);
}

// The origin is moved so that the translation reads back as the given value, converted into window
// coordinates.
void UIPanGestureRecognizer::setTranslation(Point translation, const UIView* view) {
    const Point inWindow = vectorFromView(translation, view);
    const Point centroid = centroidInWindow();
    origin_ = {centroid.x - inWindow.x, centroid.y - inWindow.y};
}

Point UIPanGestureRecognizer::velocityInView(const UIView* view) const { return vectorInView(velocity_, view); }

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    // All tracked touches being new in this event means a fresh gesture: it starts counting from
    // here, and no check of the finger count is made on this first touch-down.
    const bool first = numberOfTouches() == touches.size();
    if (first) {
        origin_ = centroidInWindow();
        previousCentroid_ = origin_;
        lastMoveTime_ = event.timestamp();
        return;
    }
    // A further finger joined: the origin shifts with the centroid. For example, one finger at
    // (106,108) gives translation (6,8); a second finger at (194,108) moves the centroid to
    // (150,108), the origin to (144,100), and the translation stays (6,8).
    followFingerChange(previousCentroid_);
    if (state() == UIGestureRecognizerState::Possible && numberOfTouches() > maximumTouches_) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent& event) {
    const Point centroid = centroidInWindow();
    const double elapsed = event.timestamp() - lastMoveTime_;
    // With no time elapsed, the earlier velocity is kept rather than dividing by zero.
    if (elapsed > 0) {
        velocity_ = {(centroid.x - previousCentroid_.x) / elapsed, (centroid.y - previousCentroid_.y) / elapsed};
    }
    previousCentroid_ = centroid;
    lastMoveTime_ = event.timestamp();
    if (state() == UIGestureRecognizerState::Possible) {
        // For a start at (100,100), a move to (106,108) is 10 points away, so it begins if the
        // finger count is within the minimum and maximum.
        const bool farEnough = std::hypot(centroid.x - origin_.x, centroid.y - origin_.y) >= kPanThreshold;
        if (farEnough && numberOfTouches() >= minimumTouches_ && numberOfTouches() <= maximumTouches_) {
            setState(UIGestureRecognizerState::Began);
        }
        return;
    }
    setState(UIGestureRecognizerState::Changed);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent&) {
    // The gesture ends once no fingers are left or fewer than the minimum remain; otherwise the
    // lift is absorbed like an added finger.
    if (numberOfTouches() == 0 || numberOfTouches() < minimumTouches_) {
        finishContinuousGesture(UIGestureRecognizerState::Ended);
        return;
    }
    followFingerChange(previousCentroid_);
}

void UIPanGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent&) {
    finishContinuousGesture(UIGestureRecognizerState::Cancelled);
}

void UIPanGestureRecognizer::reset() {
    // lastMoveTime_ is not cleared here, because the next first touch-down sets it again.
    origin_ = {};
    previousCentroid_ = {};
    velocity_ = {};
}

// The centre of the fingers jumps when one is added or lifted; the origin jumps with it.
void UIPanGestureRecognizer::followFingerChange(Point centroidBefore) {
    const Point centroid = centroidInWindow();
    origin_.x += centroid.x - centroidBefore.x;
    origin_.y += centroid.y - centroidBefore.y;
    previousCentroid_ = centroid;
}

}  // namespace platform

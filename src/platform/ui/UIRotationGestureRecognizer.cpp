/*
 * Follows the angle of the line from the first tracked touch to the second, adding up each move's
 * shortest turn. One running total decides when the gesture begins, while a second total,
 * restarted by setRotation, gives the reported rotation.
 */
#include "platform/ui/UIRotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

#include "platform/ui/UIEvent.h"

namespace platform {

namespace {

// The smallest turn between two angles, so that crossing ±π does not count as a full turn.
double shortestTurn(double from, double to) { return std::remainder(to - from, 2 * std::numbers::pi); }

}  // namespace

void UIRotationGestureRecognizer::setRotation(double rotation) {
    baseRotation_ = rotation;
    // Only the reported turn restarts here; turnedInAll_ still counts from touch-down for the
    // threshold.
    turnedSinceBase_ = 0;
}

double UIRotationGestureRecognizer::fingerAngle() const {
    const Point first = trackedTouches()[0]->locationInView(nullptr);
    const Point second = trackedTouches()[1]->locationInView(nullptr);
    return std::atan2(second.y - first.y, second.x - first.x);
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet&, const UIEvent&) {
    // The starting angle is taken once, from the first two fingers; later touch-downs do not
    // change it.
    if (measuring_ || numberOfTouches() < 2) {
        return;
    }
    measuring_ = true;
    lastAngle_ = fingerAngle();
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent&) {
    if (!measuring_) {
        return;
    }
    const double angle = fingerAngle();
    const double turn = shortestTurn(lastAngle_, angle);
    lastAngle_ = angle;
    turnedInAll_ += turn;
    turnedSinceBase_ += turn;
    if (state() != UIGestureRecognizerState::Possible) {
        setState(UIGestureRecognizerState::Changed);
    } else if (std::abs(turnedInAll_) >= kRotationThreshold) {
        setState(UIGestureRecognizerState::Began);
    }
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent&) {
    if (numberOfTouches() >= 2) {
        // A new pair's angle is read again here, so swapping fingers does not count as a turn.
        lastAngle_ = fingerAngle();
        return;
    }
    finishContinuousGesture(UIGestureRecognizerState::Ended);
}

void UIRotationGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent&) {
    finishContinuousGesture(UIGestureRecognizerState::Cancelled);
}

void UIRotationGestureRecognizer::reset() {
    measuring_ = false;
    lastAngle_ = 0;
    turnedInAll_ = 0;
    turnedSinceBase_ = 0;
    baseRotation_ = 0;
}

}  // namespace platform

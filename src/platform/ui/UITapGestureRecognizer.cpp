/*
 * Runs the tap recognizer's touch handling. touchesBegan decides whether a new tap continues the
 * run and records where each finger landed. touchesMoved fails the gesture on drift, touchesEnded
 * counts a tap once every finger has lifted and recognizes when enough taps are counted, and reset
 * clears the run. tapsSoFar_, lastLiftTime_ and lastTapLocation_ carry the run from one tap to the
 * next.
 */
#include "platform/ui/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIEvent.h"

namespace platform {

namespace {

double distanceBetween(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    // When numberOfTouches() equals the count of touches just begun, these are the first fingers
    // of a tap, so only then is the tap checked against the previous one.
    const bool startsTap = numberOfTouches() == touches.size();
    if (startsTap && tapsSoFar_ > 0) {
        const bool continuesRun = event.timestamp() - lastLiftTime_ <= kMultipleTapInterval &&
                                  distanceBetween(centroidInWindow(), lastTapLocation_) <= kMultipleTapDistance;
        if (!continuesRun) {
            reset();
        }
    }
    for (const auto& touch : touches) {
        landings_.emplace_back(touch.get(), touch->locationInView(nullptr));
    }
    // Going over the required finger count at any moment fails the gesture at once.
    mostFingersInTap_ = std::max(mostFingersInTap_, numberOfTouches());
    if (mostFingersInTap_ > static_cast<std::size_t>(touchesRequired_)) {
        setState(UIGestureRecognizerState::Failed);
    }
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent&) {
    for (const auto& touch : touches) {
        const auto landing = std::find_if(landings_.begin(), landings_.end(),
                                          [&](const auto& entry) { return entry.first == touch.get(); });
        if (landing != landings_.end() &&
            distanceBetween(touch->locationInView(nullptr), landing->second) > kMultipleTapDistance) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
    }
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent& event) {
    // A tap is counted only when the last finger lifts.
    if (numberOfTouches() > 0) {
        return;
    }
    // Too few fingers fails as well as too many, so a two-finger tap recognizer fails on a
    // one-finger tap.
    if (mostFingersInTap_ != static_cast<std::size_t>(touchesRequired_)) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    ++tapsSoFar_;
    mostFingersInTap_ = 0;
    landings_.clear();
    lastLiftTime_ = event.timestamp();
    lastTapLocation_ = centroidInWindow();
    // Example: with two taps required, the first lift sets tapsSoFar_ to 1 and the second
    // recognizes.
    if (tapsSoFar_ >= tapsRequired_) {
        setState(UIGestureRecognizerState::Recognized);
    }
}

void UITapGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent&) {
    setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::reset() {
    tapsSoFar_ = 0;
    mostFingersInTap_ = 0;
    landings_.clear();
}

}  // namespace platform

/*
 * Keeps a value clamped between two limits and maps it to a thumb position along the track.
 * Tracking, driven by UIControl, moves the value by the finger's horizontal travel since
 * touch-down. beginTracking records the value and finger x that continueTracking measures against,
 * and endTracking compares the final value with the recorded one.
 */
#include "platform/ui/UISlider.h"

#include <algorithm>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UIPanGestureRecognizer.h"

namespace platform {

void UISlider::setValue(double value) { assignVisible(value_, std::clamp(value, minimumValue_, maximumValue_)); }

void UISlider::setValue(double value, bool) { setValue(value); }

// Raising the maximum keeps minimum no greater than maximum, which std::clamp in setValue
// requires.
void UISlider::setMinimumValue(double minimum) {
    minimumValue_ = minimum;
    maximumValue_ = std::max(maximumValue_, minimum);
    setValue(value_);
}

void UISlider::setMaximumValue(double maximum) {
    maximumValue_ = maximum;
    minimumValue_ = std::min(minimumValue_, maximum);
    setValue(value_);
}

// The thumb's left edge runs from minX to maxX minus kThumbSide; for example, a width of 200 gives
// 170.
double UISlider::trackLength() const { return std::max(0.0, bounds().size.width - kThumbSide); }

Rect UISlider::thumbRect() const {
    const double range = maximumValue_ - minimumValue_;
    const double fraction = range > 0 ? (value_ - minimumValue_) / range : 0;
    const Rect area = bounds();
    return {area.minX() + fraction * trackLength(), area.midY() - kThumbSide / 2, kThumbSide, kThumbSide};
}

bool UISlider::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // Only pans that belong to another view are refused; the slider's own pans and other
    // recognizers fall to UIControl's rule.
    if (dynamic_cast<const UIPanGestureRecognizer*>(&recognizer) != nullptr && recognizer.view().get() != this) {
        return false;
    }
    return UIControl::gestureRecognizerShouldBegin(recognizer);
}

bool UISlider::beginTracking(const UITouch& touch, const UIEvent&) {
    const Point finger = touch.locationInView(this);
    const Rect thumb = thumbRect();
    const Rect touchable(thumb.minX(), bounds().minY(), thumb.size.width, bounds().size.height);
    if (!touchable.contains(finger)) {
        return false;
    }
    valueAtTouchDown_ = value_;
    fingerXAtTouchDown_ = finger.x;
    return true;
}

void UISlider::continueTracking(const UITouch& touch, const UIEvent& event) {
    const double length = trackLength();
    // A bounds no wider than the thumb has no track, so the value stays put rather than dividing
    // by zero.
    if (length <= 0) {
        return;
    }
    const double travel = touch.locationInView(this).x - fingerXAtTouchDown_;
    const double before = value_;
    // Example: range 0 to 1, length 170, value 0.2 at touch-down and the finger 85 points to the
    // right gives 0.2 + 0.5 = 0.7; setValue clamps any overshoot.
    setValue(valueAtTouchDown_ + travel / length * (maximumValue_ - minimumValue_));
    // Compared with the value before this move, so a finger pushing past a limit sends nothing
    // more once the value is clamped.
    if (continuous_ && value_ != before) {
        sendActionsForControlEvents(UIControlEvents::ValueChanged, &event);
    }
}

void UISlider::endTracking(const UITouch&, const UIEvent& event) {
    // A value that ends where it started sends nothing, even if it moved in between.
    if (!continuous_ && value_ != valueAtTouchDown_) {
        sendActionsForControlEvents(UIControlEvents::ValueChanged, &event);
    }
}

}  // namespace platform

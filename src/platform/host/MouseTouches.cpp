/*
 * Keeps whether the button is down and whether that press brought a second finger, so drag and
 * release send phases only for a touch that began, with the same finger count throughout; a press
 * while already down is ignored. send builds touch 0 at the pointer and, for two fingers, touch 1
 * reflected through the centre of the window's bounds.
 */
#include "platform/host/MouseTouches.h"

#include <cmath>

namespace platform {

Point MouseTouches::mirrored(const UIWindow& window, Point location) {
    const Rect bounds = window.bounds();
    // With bounds from 0,0 of size 375x667 the centre is 187.5,333.5, so a pointer at 100,300
    // mirrors to 275,367.
    return {2 * bounds.midX() - location.x, 2 * bounds.midY() - location.y};
}

void MouseTouches::send(UIWindow& window, Point location, UITouchPhase phase) {
    std::vector<TouchInput> inputs{{0, location, phase}};
    if (twoFingers_) {
        inputs.push_back({1, mirrored(window, location), phase});
    }
    window.sendTouches(inputs);
}

void MouseTouches::press(UIWindow& window, Point location, bool secondFinger) {
    if (pressed_) {
        return;
    }
    pressed_ = true;
    twoFingers_ = secondFinger;
    send(window, location, UITouchPhase::Began);
}

void MouseTouches::drag(UIWindow& window, Point location) {
    if (pressed_) {
        send(window, location, UITouchPhase::Moved);
    }
}

void MouseTouches::release(UIWindow& window, Point location) {
    if (!pressed_) {
        return;
    }
    send(window, location, UITouchPhase::Ended);
    pressed_ = false;
    twoFingers_ = false;
}

void MouseTouches::wheel(UIWindow& window, Point location, double clicks, bool rotates) {
    if (pressed_ || clicks == 0 || !std::isfinite(clicks)) {
        return;
    }
    if (rotates) {
        window.rotate(location, kWheelFingerSpan, 0, clicks * kRotationStep, 4);
    } else {
        window.pinch(location, kWheelFingerSpan, kWheelFingerSpan * std::pow(kPinchStep, clicks), 4);
    }
}

}  // namespace platform

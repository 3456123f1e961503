#pragma once

#include "platform/ui/UIWindow.h"

namespace platform {

// Turns the desktop's mouse into fingers on a window, in the window's points. The left button is
// one finger; pressed with the second-finger modifier (Ctrl), a second finger follows mirrored
// around the window's centre, so dragging away from the centre pinches out and dragging around it
// rotates. A wheel click is a short two-finger pinch at the pointer, or a rotation with the
// rotation modifier (Shift); the wheel does nothing while the button is down.
class MouseTouches {
public:
    // Fingers of a wheel gesture start this far apart; each click scales the distance by
    // kPinchStep or turns the line between them by kRotationStep radians.
    static constexpr double kWheelFingerSpan = 100;
    static constexpr double kPinchStep = 1.1;
    static constexpr double kRotationStep = 0.1;

    void press(UIWindow& window, Point location, bool secondFinger);
    void drag(UIWindow& window, Point location);
    void release(UIWindow& window, Point location);
    // Positive clicks pinch out or turn clockwise.
    void wheel(UIWindow& window, Point location, double clicks, bool rotates);

    bool isPressed() const { return pressed_; }

private:
    static Point mirrored(const UIWindow& window, Point location);
    void send(UIWindow& window, Point location, UITouchPhase phase);

    bool pressed_ = false;
    bool twoFingers_ = false;
};

}  // namespace platform

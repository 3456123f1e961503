/*
 * Drives the window with made-up finger input: each helper builds TouchInput records and feeds
 * them to sendTouches, which handles them as it handles real fingers. Pan, pinch and rotate each
 * send one landing, a series of evenly spaced moves and one lift, and the two-finger helpers move
 * fingers 0 and 1 together.
 */
#include <algorithm>
#include <cmath>

#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

Point along(Point from, Point to, double fraction) {
    return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

// The two fingers' places for a line of `distance` through `centre` at `angle`.
std::vector<TouchInput> fingerPair(Point centre, double distance, double angle, UITouchPhase phase) {
    // Each finger sits half the distance from the centre: distance 100 at angle 0 around (50, 50)
    // gives (0, 50) and (100, 50).
    const double dx = std::cos(angle) * distance / 2;
    const double dy = std::sin(angle) * distance / 2;
    return {{0, {centre.x - dx, centre.y - dy}, phase}, {1, {centre.x + dx, centre.y + dy}, phase}};
}

}  // namespace

void UIWindow::touchDown(Point location, int finger) { sendTouches({{finger, location, UITouchPhase::Began}}); }

void UIWindow::touchMove(Point location, int finger) { sendTouches({{finger, location, UITouchPhase::Moved}}); }

void UIWindow::touchUp(Point location, int finger) { sendTouches({{finger, location, UITouchPhase::Ended}}); }

void UIWindow::tap(Point location) {
    touchDown(location);
    touchUp(location);
}

void UIWindow::pan(Point from, Point to, int steps) {
    // At least one move is sent, and the last move's fraction is steps / steps = 1, so it lands
    // exactly on `to`, where the lift follows.
    steps = std::max(steps, 1);
    touchDown(from);
    for (int step = 1; step <= steps; ++step) {
        touchMove(along(from, to, static_cast<double>(step) / steps));
    }
    touchUp(to);
}

void UIWindow::pinch(Point centre, double fromDistance, double toDistance, int steps) {
    steps = std::max(steps, 1);
    sendTouches(fingerPair(centre, fromDistance, 0, UITouchPhase::Began));
    for (int step = 1; step <= steps; ++step) {
        // Linear in the step: from 100 to 200 in 4 steps gives 125, 150, 175 and 200.
        const double distance = fromDistance + (toDistance - fromDistance) * step / steps;
        sendTouches(fingerPair(centre, distance, 0, UITouchPhase::Moved));
    }
    sendTouches(fingerPair(centre, toDistance, 0, UITouchPhase::Ended));
}

void UIWindow::rotate(Point centre, double distance, double fromAngle, double toAngle, int steps) {
    steps = std::max(steps, 1);
    sendTouches(fingerPair(centre, distance, fromAngle, UITouchPhase::Began));
    for (int step = 1; step <= steps; ++step) {
        // The distance stays fixed while both fingers turn about the centre by equal angle steps.
        const double angle = fromAngle + (toAngle - fromAngle) * step / steps;
        sendTouches(fingerPair(centre, distance, angle, UITouchPhase::Moved));
    }
    sendTouches(fingerPair(centre, distance, toAngle, UITouchPhase::Ended));
}

}  // namespace platform

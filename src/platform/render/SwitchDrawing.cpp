/*
 * Draws a switch: a green track when on, or a hairline ring with a white inside when off. A shadow
 * and a white knob then sit at the track's right or left end.
 */
#include "platform/render/ContentDrawers.h"
#include "platform/render/Shapes.h"
#include "platform/render/SystemColors.h"
#include "platform/ui/UISwitch.h"

namespace platform {

void drawSwitchContent(const UISwitch& control, const Rect& bounds, DrawContext& context) {
    constexpr double kOutline = 1.5;
    const Rect track(bounds.minX(), bounds.midY() - UISwitch::kHeight / 2, UISwitch::kWidth, UISwitch::kHeight);
    const double radius = UISwitch::kHeight / 2;
    if (control.isOn()) {
        fillRoundedRect(context, track, radius, systemColors::green());
    } else {
        fillRoundedRect(context, track, radius, systemColors::hairline());
        const Rect inside(track.minX() + kOutline, track.minY() + kOutline, track.size.width - 2 * kOutline,
                          track.size.height - 2 * kOutline);
        // The inside is 1.5 points in on each side and its radius is 1.5 smaller, which keeps the
        // hairline ring an even 1.5 wide around the curve.
        fillRoundedRect(context, inside, radius - kOutline, UIColor::white());
    }
    const double knobRadius = radius - kOutline;
    const double knobX = control.isOn() ? track.maxX() - radius : track.minX() + radius;
    fillCircle(context, {knobX, track.midY() + 1}, knobRadius + 0.5, systemColors::shadow());
    fillCircle(context, {knobX, track.midY()}, knobRadius, UIColor::white());
}

}  // namespace platform

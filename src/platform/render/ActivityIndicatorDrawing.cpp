/*
 * Draws the activity indicator as twelve spokes around the bounds' centre, fading backwards from a
 * leading spoke. While it animates, it asks for a redraw at the moment the next spoke should lead.
 */
#include <cmath>
#include <numbers>

#include "platform/render/ContentDrawers.h"
#include "platform/render/Shapes.h"
#include "platform/ui/UIActivityIndicatorView.h"

namespace platform {
namespace {

constexpr int kSpokes = 12;
constexpr double kTurnsPerSecond = 1;
constexpr double kFaintestSpoke = 0.25;
// One spoke's share of a turn, in seconds: 1/12 at one turn per second.
constexpr double kStep = 1 / (kTurnsPerSecond * kSpokes);

double diameterFor(UIActivityIndicatorViewStyle style) {
    return style == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}

UIColor colorFor(UIActivityIndicatorViewStyle style) {
    return style == UIActivityIndicatorViewStyle::Gray ? UIColor::gray() : UIColor::white();
}

// The spoke that is brightest now; the wheel steps one spoke at a time, as the platform's does.
int leadingSpoke(TimePoint now) {
    // Example: now 2.30 gives turn 0.30 and spoke floor(3.6) = 3.
    const double turn = std::fmod(now * kTurnsPerSecond, 1.0);
    return static_cast<int>(std::floor(turn * kSpokes)) % kSpokes;
}

}  // namespace

void drawActivityIndicatorContent(const UIActivityIndicatorView& view, const Rect& bounds, DrawContext& context) {
    const auto style = view.activityIndicatorViewStyle();
    const double radius = diameterFor(style) / 2;
    const UIColor color = colorFor(style);
    // A stopped wheel keeps spoke 0 brightest.
    const int lead = view.isAnimating() ? leadingSpoke(context.now) : 0;
    if (view.isAnimating()) {
        // Seconds to the next step boundary: at now 2.30 with kStep 0.0833, 2.30 mod kStep is
        // 0.05, so the wheel changes in about 0.033 s.
        context.changesIn(kStep - std::fmod(context.now, kStep));
    }

    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    cairo_translate(cairo, bounds.midX(), bounds.midY());
    cairo_set_line_width(cairo, radius * 0.17);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        const int behindLead = (lead - spoke + kSpokes) % kSpokes;
        // Brightness falls linearly with distance behind the lead: 1 for the lead, 0.25 for the
        // spoke eleven behind, about 0.73 for four behind.
        const double strength = 1 - (1 - kFaintestSpoke) * behindLead / (kSpokes - 1);
        // Spoke 0 points straight up, and later spokes go clockwise, since y grows downwards.
        const double angle = 2 * std::numbers::pi * spoke / kSpokes - std::numbers::pi / 2;
        const double dx = std::cos(angle), dy = std::sin(angle);
        cairo_move_to(cairo, dx * radius * 0.5, dy * radius * 0.5);
        cairo_line_to(cairo, dx * radius * 0.9, dy * radius * 0.9);
        setSourceColor(cairo, color.withAlpha(color.alpha * strength));
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

}  // namespace platform

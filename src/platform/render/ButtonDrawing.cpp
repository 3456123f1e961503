/*
 * Draws a button's background image over its bounds and, when asked, a white glow under the
 * finger.
 */
#include <numbers>

#include "platform/render/ContentDrawers.h"
#include "platform/render/ImageDrawing.h"
#include "platform/ui/UIButton.h"

namespace platform {

void drawButtonBackground(const UIButton& button, const Rect& bounds, DrawContext& context) {
    drawImage(context, button.currentBackgroundImage(), bounds);
}

// The soft white spot a button shows under the finger when it asks for one.
void drawButtonTouchGlow(const UIButton& button, const Rect& bounds, DrawContext& context) {
    // The glow needs both the request and the highlighted state.
    if (!button.showsTouchWhenHighlighted() || !button.isHighlighted()) {
        return;
    }
    constexpr double kRadius = 20;
    // The gradient runs from white at 0.9 alpha in the centre to transparent at 20 points, and
    // only that circle is filled.
    cairo_pattern_t* glow = cairo_pattern_create_radial(bounds.midX(), bounds.midY(), 0, bounds.midX(), bounds.midY(), kRadius);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(context.cairo, glow);
    cairo_arc(context.cairo, bounds.midX(), bounds.midY(), kRadius, 0, 2 * std::numbers::pi);
    cairo_fill(context.cairo);
    // cairo_set_source keeps its own reference, so the pattern can be released after the fill.
    cairo_pattern_destroy(glow);
}

}  // namespace platform

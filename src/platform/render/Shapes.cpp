#include "platform/render/Shapes.h"

#include <algorithm>
#include <numbers>

namespace platform {

void setSourceColor(cairo_t* cairo, const UIColor& color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

void addRoundedRect(cairo_t* cairo, const Rect& rect, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
    if (r <= 0) {
        cairo_rectangle(cairo, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, rect.maxX() - r, rect.minY() + r, r, -quarter, 0);
    cairo_arc(cairo, rect.maxX() - r, rect.maxY() - r, r, 0, quarter);
    cairo_arc(cairo, rect.minX() + r, rect.maxY() - r, r, quarter, 2 * quarter);
    cairo_arc(cairo, rect.minX() + r, rect.minY() + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cairo);
}

void fillRoundedRect(cairo_t* cairo, const Rect& rect, double radius, const UIColor& color) {
    if (color.alpha <= 0 || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    addRoundedRect(cairo, rect, radius);
    setSourceColor(cairo, color);
    cairo_fill(cairo);
}

void fillCircle(cairo_t* cairo, Point centre, double radius, const UIColor& color) {
    if (color.alpha <= 0 || radius <= 0) {
        return;
    }
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    setSourceColor(cairo, color);
    cairo_fill(cairo);
}

}  // namespace platform

/*
 * Builds Cairo paths for rounded rectangles and circles and fills or strokes them in one colour.
 * fillRoundedRect and fillCircle drop shapes that would draw nothing, then wrap what is left in a
 * ShapeOutline. drawOutline with a DrawContext offers that outline to the frame's
 * ShapeCoverageCache first and draws it with Cairo only when there is no cache or the cache
 * declines.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <numbers>

#include "platform/render/ShapeCoverageCache.h"

namespace platform {
namespace {

// Clamps the radius to between 0 and half the shorter side: a 40 by 10 rect asking for 8 gets 5,
// and a negative radius gets 0.
double cornerRadius(const Rect& rect, double radius) {
    return std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
}

}  // namespace

void setSourceColor(cairo_t* cairo, const UIColor& color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

void addRoundedRect(cairo_t* cairo, const Rect& rect, double radius) {
    const double r = cornerRadius(rect, radius);
    // A radius that clamps to 0 takes Cairo's plain rectangle path, and isRectangle applies the
    // same clamp to tell which path Cairo receives.
    if (r <= 0) {
        cairo_rectangle(cairo, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // A new sub-path keeps the first arc from being joined by a line to the current point. The
    // four quarter arcs run clockwise from the top right corner, and Cairo links them with
    // straight edges.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, rect.maxX() - r, rect.minY() + r, r, -quarter, 0);
    cairo_arc(cairo, rect.maxX() - r, rect.maxY() - r, r, 0, quarter);
    cairo_arc(cairo, rect.minX() + r, rect.maxY() - r, r, quarter, 2 * quarter);
    cairo_arc(cairo, rect.minX() + r, rect.minY() + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cairo);
}

bool ShapeOutline::isRectangle() const { return kind == Kind::RoundedRect && !(cornerRadius(rect, radius) > 0); }

void addOutline(cairo_t* cairo, const ShapeOutline& outline) {
    if (outline.kind == ShapeOutline::Kind::Circle) {
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, outline.centre.x, outline.centre.y, outline.radius, 0, 2 * std::numbers::pi);
    } else {
        addRoundedRect(cairo, outline.rect, outline.radius);
    }
}

void drawOutline(cairo_t* cairo, const ShapeOutline& outline, const UIColor& color) {
    addOutline(cairo, outline);
    setSourceColor(cairo, color);
    // A positive width strokes the path, half its width on each side of the line. Zero or less
    // fills the shape instead.
    if (outline.lineWidth > 0) {
        cairo_set_line_width(cairo, outline.lineWidth);
        cairo_stroke(cairo);
    } else {
        cairo_fill(cairo);
    }
}

void drawOutline(DrawContext& context, const ShapeOutline& outline, const UIColor& color) {
    // With no cache, or when draw returns false, the shape is drawn straight with Cairo.
    if (context.shapes == nullptr || !context.shapes->draw(context.cairo, outline, color)) {
        drawOutline(context.cairo, outline, color);
    }
}

void fillRoundedRect(DrawContext& context, const Rect& rect, double radius, const UIColor& color) {
    // Fully clear colours and empty rectangles return before any outline is built, so they never
    // reach the cache.
    if (color.alpha <= 0 || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    drawOutline(context, ShapeOutline::roundedRect(rect, radius), color);
}

void fillCircle(DrawContext& context, Point centre, double radius, const UIColor& color) {
    if (color.alpha <= 0 || radius <= 0) {
        return;
    }
    drawOutline(context, ShapeOutline::circle(centre, radius), color);
}

}  // namespace platform

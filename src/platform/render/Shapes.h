#pragma once

#include <cairo.h>

#include "platform/geometry/Geometry.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/UIColor.h"

namespace platform {

void setSourceColor(cairo_t* cairo, const UIColor& color);
// A rectangle path with corners rounded to `radius` (limited to half the shorter side).
void addRoundedRect(cairo_t* cairo, const Rect& rect, double radius);

// A shape drawn in one colour: a rectangle with rounded corners or a circle, filled, or stroked
// along its path when `lineWidth` is positive.
struct ShapeOutline {
    enum class Kind { RoundedRect, Circle };
    Kind kind = Kind::RoundedRect;
    // The rounded rectangle.
    Rect rect;
    // The circle's.
    Point centre;
    double radius = 0;
    double lineWidth = 0;

    static ShapeOutline roundedRect(const Rect& rect, double radius, double lineWidth = 0) {
        return {Kind::RoundedRect, rect, {}, radius, lineWidth};
    }
    static ShapeOutline circle(Point centre, double radius) { return {Kind::Circle, {}, centre, radius, 0}; }

    // Whether Cairo takes the path for a plain rectangle, which it draws through a way of its own.
    bool isRectangle() const;
};

void addOutline(cairo_t* cairo, const ShapeOutline& outline);
// Fills or strokes the outline with Cairo in its default style.
void drawOutline(cairo_t* cairo, const ShapeOutline& outline, const UIColor& color);
// The same, drawn from the frame's shape cache where it can be.
void drawOutline(DrawContext& context, const ShapeOutline& outline, const UIColor& color);

void fillRoundedRect(DrawContext& context, const Rect& rect, double radius, const UIColor& color);
void fillCircle(DrawContext& context, Point centre, double radius, const UIColor& color);

}  // namespace platform

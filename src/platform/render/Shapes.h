#pragma once

#include <cairo.h>

#include "platform/geometry/Geometry.h"
#include "platform/ui/UIColor.h"

namespace platform {

void setSourceColor(cairo_t* cairo, const UIColor& color);
// A rectangle path with corners rounded to `radius` (limited to half the shorter side).
void addRoundedRect(cairo_t* cairo, const Rect& rect, double radius);
void fillRoundedRect(cairo_t* cairo, const Rect& rect, double radius, const UIColor& color);
void fillCircle(cairo_t* cairo, Point centre, double radius, const UIColor& color);

}  // namespace platform

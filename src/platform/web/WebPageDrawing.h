#pragma once

#include <cairo.h>

#include "platform/geometry/Geometry.h"

namespace platform {

// What a renderer needs of an engine that lays pages out: the size of the visible area it lays the
// page out for, the size of the laid-out page (the scroll view's content size) and the drawing of
// the part that shows. Pages are in points; `visible` is in page coordinates (its origin is the
// scroll offset) and lands at the current origin of `cairo`, which draws `scale` device pixels per
// point. See WebViewPage.h for how a web view is drawn.
class WebPageDrawing {
public:
    virtual ~WebPageDrawing() = default;
    virtual void setViewportSize(Size size) = 0;
    virtual Size contentSize() const = 0;
    virtual void draw(cairo_t* cairo, Rect visible, double scale) = 0;
};

}  // namespace platform

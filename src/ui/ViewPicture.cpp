/*
 * Renders a view and all its subviews with cairo into an RGBA bitmap and wraps it as an image at
 * the main screen's scale. The bitmap is sized to the view's frame. Both public overloads share
 * one drawing routine; the clipped one only adds a clip rectangle, set in points before the view's
 * corner is moved to the bitmap's.
 */
#include "ui/ViewPicture.h"

#include <cmath>
#include <optional>

#include "platform/render/DeviceRegionCache.h"
#include "platform/render/DrawContext.h"
#include "platform/render/ImageSurfaceCache.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/TextPainter.h"
#include "platform/render/ViewTreeDrawing.h"
#include "platform/ui/UIScreen.h"

namespace velorin {

namespace {

platform::UIImagePtr drawPicture(platform::UIView& view, const std::optional<platform::Rect>& clip) {
    const double scale = platform::UIScreen::mainScreen().scale();
    const platform::Rect frame = view.frame();
    // Subtracting 1e-6 before rounding up keeps floating-point noise from adding a pixel: 100
    // points × 2.0 giving 200.0000000001 stays 200, while 100.5 × 3 = 301.5 still becomes 302.
    const int width = static_cast<int>(std::ceil(frame.size.width * scale - 1e-6));
    const int height = static_cast<int>(std::ceil(frame.size.height * scale - 1e-6));
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    platform::RenderSurface surface(width, height);
    if (!surface.isValid()) {
        return nullptr;
    }
    // Layout runs before drawing so that the frames drawn are the current ones.
    view.layoutIfNeeded();
    platform::ImageSurfaceCache images;
    platform::DeviceRegionCache regions;
    platform::TextPainter text;
    cairo_t* cairo = cairo_create(surface.cairoSurface());
    // Scaling comes first, so every later coordinate (clip, translation, the tree's drawing) is in
    // points.
    cairo_scale(cairo, scale, scale);
    if (clip) {
        cairo_rectangle(cairo, clip->minX(), clip->minY(), clip->size.width, clip->size.height);
        cairo_clip(cairo);
    }
    // The view is drawn in its superview's coordinates: its frame's corner goes to the bitmap's.
    cairo_translate(cairo, -frame.minX(), -frame.minY());
    platform::DrawContext context{cairo, scale, platform::now(), images, text, regions};
    // The context records the matrix as it stands after scaling and translating.
    cairo_get_matrix(cairo, &context.deviceFromScreen);
    platform::drawViewTree(view, context);
    // The context is destroyed and the surface flushed before its pixels are read.
    cairo_destroy(cairo);
    cairo_surface_flush(surface.cairoSurface());
    return platform::UIImage::imageWithPixels(surface.toRGBA(), scale);
}

}  // namespace

platform::UIImagePtr pictureOfView(platform::UIView& view) { return drawPicture(view, std::nullopt); }

platform::UIImagePtr pictureOfView(platform::UIView& view, const platform::Rect& clip) {
    return drawPicture(view, clip);
}

}  // namespace velorin

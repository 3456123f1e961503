/*
 * Draws a window each frame into one of two surfaces in turn, so the other still holds the
 * previous frame for layer transitions. A frame lays the window out, sizes the surface, sets a
 * matrix from screen points to device pixels and builds a DrawContext over the shared caches. It
 * then looks for an opaque cover, clears to black only when none exists, draws the tree and the
 * status bar, and ends the frame in every cache. What the drawing reports about time-driven change
 * is kept for secondsUntilChange.
 */
#include "platform/render/Renderer.h"

#include <cmath>

#include "platform/render/DeviceRegionCache.h"
#include "platform/render/DrawContext.h"
#include "platform/render/ImageSurfaceCache.h"
#include "platform/render/OpaqueCover.h"
#include "platform/render/ShapeCoverageCache.h"
#include "platform/render/StatusBarPresenter.h"
#include "platform/render/TextPainter.h"
#include "platform/render/ViewTreeDrawing.h"

namespace platform {
namespace {

// The slack keeps floating error from adding a pixel: 750.0000001 gives 750, while 375.5 points at
// scale 2 gives 751.
int pixels(double points, double scale) { return static_cast<int>(std::ceil(points * scale - 1e-6)); }

}  // namespace

Renderer::Renderer()
    : images_(std::make_unique<ImageSurfaceCache>()),
      regions_(std::make_unique<DeviceRegionCache>()),
      shapes_(std::make_unique<ShapeCoverageCache>()),
      text_(std::make_unique<TextPainter>()),
      statusBar_(std::make_unique<StatusBarPresenter>()) {}

Renderer::~Renderer() = default;

const RenderSurface& Renderer::render(UIWindow& window, double scale) {
    window.layoutIfNeeded();
    // The surface drawn last is taken before the flip, so it becomes the previous frame.
    const RenderSurface& previous = surfaces_[current_];
    current_ = 1 - current_;
    RenderSurface& surface = surfaces_[current_];

    const Rect frame = window.frame();
    const bool usableScale = std::isfinite(scale) && scale > 0;
    const int width = usableScale ? pixels(frame.size.width, scale) : 0;
    const int height = usableScale ? pixels(frame.size.height, scale) : 0;
    // A bad scale or an empty frame leaves an empty surface, dropping that slot's pixels, so the
    // next frame has no previous one.
    if (width <= 0 || height <= 0) {
        surface = RenderSurface();
        return surface;
    }
    // A surface of the right size is reused; its old pixels are painted over by the clearing or by
    // the cover.
    if (surface.width() != width || surface.height() != height) {
        surface = RenderSurface(width, height);
        if (!surface.isValid()) {
            return surface;
        }
    }

    cairo_t* cairo = cairo_create(surface.cairoSurface());
    cairo_scale(cairo, scale, scale);
    // Device pixel = (screen point - frame origin) × scale.
    cairo_translate(cairo, -frame.minX(), -frame.minY());
    DrawContext context{cairo, scale, now(), *images_, *text_, *regions_};
    context.previousFrame = previous.isValid() ? previous.cairoSurface() : nullptr;
    context.shapes = shapes_.get();
    cairo_get_matrix(cairo, &context.deviceFromScreen);
    context.displayVersion = window.displayVersion();
    // With a cover the black fill is skipped, since the cover hides it.
    context.cover = frontmostOpaqueCover(window, context, width, height);
    if (context.cover == nullptr) {
        cairo_set_source_rgb(cairo, 0, 0, 0);
        cairo_paint(cairo);
    }
    drawViewTree(window, context);
    if (!window.isHidden()) {
        // The status bar is drawn in the window's own coordinates.
        cairo_translate(cairo, frame.minX(), frame.minY());
        statusBar_->draw(context, frame.size.width);
    }
    cairo_destroy(cairo);
    cairo_surface_flush(surface.cairoSurface());
    images_->endFrame();
    regions_->endFrame();
    shapes_->endFrame();
    text_->endFrame();
    secondsUntilChange_ = context.secondsUntilChange;
    return surface;
}

// The surface is moved out before the renderer is destroyed, so it outlives it.
RenderSurface renderWindow(UIWindow& window, double scale) {
    Renderer renderer;
    renderer.render(window, scale);
    return renderer.takeSurface();
}

cv::Mat renderWindowToRGBA(UIWindow& window, double scale) { return renderWindow(window, scale).toRGBA(); }

std::optional<Bytes> renderWindowToPNG(UIWindow& window, double scale) { return renderWindow(window, scale).toPNG(); }

}  // namespace platform

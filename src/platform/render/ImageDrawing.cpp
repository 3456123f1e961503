#include "platform/render/ImageDrawing.h"

#include <cmath>

namespace platform {
namespace {

// Past this a zoomed image is filtered on the fly rather than copied at its zoomed size.
constexpr int kLargestResampledSide = 4096;

enum class Upright { Drawn, Moving, NotUpright };

bool landsUpright(cairo_t* cairo) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    return matrix.xy == 0 && matrix.yx == 0 && matrix.xx > 0 && matrix.yy > 0;
}

bool fitsResampled(const DeviceRect& placed) {
    return placed.width <= kLargestResampledSide && placed.height <= kLargestResampledSide;
}

// Where an upright image lands in device pixels, on the pixel grid.
DeviceRect placementOf(cairo_t* cairo, const Rect& rect) {
    double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
    cairo_user_to_device(cairo, &left, &top);
    cairo_user_to_device(cairo, &right, &bottom);
    const double x = std::round(left), y = std::round(top);
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::round(right) - x),
            static_cast<int>(std::round(bottom) - y)};
}

// When the image lands upright (only scaled and moved) and its size has settled, it is drawn from
// a copy resampled to its size in device pixels, placed on the pixel grid. Until then Cairo
// filters it quickly (it is moving), and the frame asks to be drawn again at once so that a size
// that stays gets the resampled copy.
Upright drawUpright(DrawContext& context, const UIImagePtr& image, const Rect& rect) {
    if (!landsUpright(context.cairo)) {
        return Upright::NotUpright;
    }
    const DeviceRect placed = placementOf(context.cairo, rect);
    if (!fitsResampled(placed)) {
        return Upright::NotUpright;
    }
    if (placed.isEmpty() || context.images.surfaceFor(image) == nullptr) {
        return Upright::Drawn;
    }
    const auto [x, y, width, height] = placed;
    cairo_surface_t* surface = context.images.settledSurfaceFor(image, width, height);
    if (surface == nullptr) {
        context.changesIn(0);
        return Upright::Moving;
    }
    cairo_save(context.cairo);
    cairo_identity_matrix(context.cairo);
    cairo_set_source_surface(context.cairo, surface, x, y);
    cairo_rectangle(context.cairo, x, y, width, height);
    cairo_fill(context.cairo);
    cairo_restore(context.cairo);
    return Upright::Drawn;
}

void drawTransformed(DrawContext& context, const UIImagePtr& image, const Rect& rect, cairo_filter_t filter) {
    cairo_surface_t* surface = context.images.surfaceFor(image);
    if (surface == nullptr) {
        return;
    }
    const double pixelWidth = cairo_image_surface_get_width(surface);
    const double pixelHeight = cairo_image_surface_get_height(surface);
    cairo_save(context.cairo);
    cairo_translate(context.cairo, rect.minX(), rect.minY());
    cairo_scale(context.cairo, rect.size.width / pixelWidth, rect.size.height / pixelHeight);
    cairo_set_source_surface(context.cairo, surface, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(context.cairo), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(context.cairo), filter);
    cairo_rectangle(context.cairo, 0, 0, pixelWidth, pixelHeight);
    cairo_fill(context.cairo);
    cairo_restore(context.cairo);
}

}  // namespace

// Upright, the image is drawn either on the pixel grid over the rounded device rectangle, which
// holds every pixel wholly inside `rect`, or filtered with its edges padded, over `rect` itself.
bool drawsOpaquely(DrawContext& context, const UIImagePtr& image, const Rect& rect) {
    if (!image || rect.size.width <= 0 || rect.size.height <= 0 || !landsUpright(context.cairo)) {
        return false;
    }
    const DeviceRect placed = placementOf(context.cairo, rect);
    return !placed.isEmpty() && fitsResampled(placed) && context.images.isOpaque(image);
}

void drawImage(DrawContext& context, const UIImagePtr& image, const Rect& rect) {
    if (!image || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    switch (drawUpright(context, image, rect)) {
    case Upright::Drawn:
        return;
    case Upright::Moving:
        drawTransformed(context, image, rect, CAIRO_FILTER_BILINEAR);
        return;
    case Upright::NotUpright:
        drawTransformed(context, image, rect, CAIRO_FILTER_GOOD);
        return;
    }
}

}  // namespace platform

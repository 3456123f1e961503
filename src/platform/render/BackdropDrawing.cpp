/*
 * Draws a blurred picture of what the backdrop's source view shows beneath the backdrop, filling
 * the backdrop's bounds. The source tree is drawn again into a shrunken surface, through the
 * source's ancestors as presented now. It is then blurred in place with OpenCV and stretched back
 * over the bounds. The picture is kept in the context's region cache, keyed by the view. It is
 * reused while the display version, the device region and the shrink factor match and the drawing
 * beneath did not change with time.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/render/ContentDrawers.h"
#include "platform/render/PresentedAppearance.h"
#include "platform/render/ViewTreeDrawing.h"
#include "platform/ui/BlurredSnapshotView.h"

namespace platform {
namespace {

// The picture is blurred with a Gaussian whose deviation is half the radius, drawn small enough
// that the blur stays a few pixels wide, and stretched back when painted.
double deviationInDevicePixels(const BlurredSnapshotView& view, double scale) { return view.blurRadius() * scale / 2; }

// Example: blur radius 10 at scale 2 gives a deviation of 10 device pixels and shrink 5, so the
// small picture is blurred by 2 pixels; any deviation under 4 gives shrink 1.
double shrinkFor(double deviation) { return std::max(1.0, std::floor(deviation / 2)); }

// From the source's superview down to the device, through the source's ancestors as they are
// presented now.
void moveToSourceSuperview(cairo_t* cairo, const UIView& source, const DrawContext& context) {
    cairo_transform(cairo, &context.deviceFromScreen);
    std::vector<std::shared_ptr<UIView>> ancestors;
    // Ancestors are gathered nearest first and applied from the root down, after the
    // screen-to-device step, so each one's bounds transform nests inside its superview's.
    for (auto ancestor = source.superview(); ancestor; ancestor = ancestor->superview()) {
        ancestors.push_back(ancestor);
    }
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        moveIntoBounds(cairo, presentedAppearance(**ancestor, context.now));
    }
}

struct Picture {
    cairo_surface_t* surface;
    double secondsUntilChange;
};

Picture blurredPictureBeneath(const BlurredSnapshotView& view, const UIView& source, const DeviceRect& region,
                              double shrink, DrawContext& context) {
    const int width = static_cast<int>(std::ceil(region.width / shrink));
    const int height = static_cast<int>(std::ceil(region.height / shrink));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    // Scale comes before translate: device pixel (region.x, region.y) lands at the surface's
    // origin, and each surface pixel covers shrink device pixels.
    cairo_scale(cairo, 1 / shrink, 1 / shrink);
    cairo_translate(cairo, -region.x, -region.y);
    moveToSourceSuperview(cairo, source, context);

    // The drawing beneath keeps its pictures in a cache of its own rather than the caller's.
    DeviceRegionCache ownRegions;
    DrawContext beneath{cairo, context.scale / shrink, context.now, context.images, context.text, ownRegions};
    beneath.deviceFromScreen = context.deviceFromScreen;
    beneath.displayVersion = context.displayVersion;
    beneath.stopAt = &view;
    drawViewTree(source, beneath);
    cairo_destroy(cairo);

    // cairo needs a flush before its pixels are touched directly and mark_dirty after. The Mat
    // wraps the surface's memory without copying, using cairo's stride.
    cairo_surface_flush(surface);
    cv::Mat pixels(height, width, CV_8UC4, cairo_image_surface_get_data(surface),
                   static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
    const double deviation = deviationInDevicePixels(view, context.scale) / shrink;
    // Edge pixels are repeated past the border while blurring.
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), deviation, deviation, cv::BORDER_REPLICATE);
    cairo_surface_mark_dirty(surface);
    return {surface, beneath.secondsUntilChange};
}

}  // namespace

// The picture is kept while the model shows the same thing (the same display version) and nothing
// in it changes with time.
void drawBlurredBackdrop(const BlurredSnapshotView& view, const Rect& bounds, DrawContext& context) {
    const auto source = view.source();
    if (!view.isBlurred() || !source) {
        return;
    }
    cairo_t* cairo = context.cairo;
    const DeviceRect region = deviceRectOf(cairo, bounds.minX(), bounds.minY(), bounds.size.width, bounds.size.height);
    if (region.isEmpty()) {
        return;
    }
    const double shrink = shrinkFor(deviationInDevicePixels(view, context.scale));
    const DeviceRegionCache::Key key{&view, 0};
    // The stamp is one above the display version, so a stored stamp of 0, given to pictures that
    // change with time, never matches, and such pictures are remade on each draw.
    const std::uint64_t stillStamp = context.displayVersion + 1;
    const DeviceRegionCache::Entry* picture = context.regions.find(key);
    if (picture == nullptr || picture->stamp != stillStamp || picture->region != region || picture->pixelSize != shrink) {
        const Picture made = blurredPictureBeneath(view, *source, region, shrink, context);
        // An infinite time until change means nothing beneath is animating; otherwise the next
        // change is requested from the context.
        const bool still = std::isinf(made.secondsUntilChange);
        picture = &context.regions.store(key, {made.surface, region, shrink, still ? stillStamp : 0});
        context.changesIn(made.secondsUntilChange);
    }

    cairo_save(cairo);
    cairo_rectangle(cairo, bounds.minX(), bounds.minY(), bounds.size.width, bounds.size.height);
    cairo_clip(cairo);
    // The clip is set in the view's coordinates; the picture is then placed in device pixels at
    // the region's origin and scaled back up by shrink.
    cairo_identity_matrix(cairo);
    cairo_translate(cairo, region.x, region.y);
    cairo_scale(cairo, shrink, shrink);
    cairo_set_source_surface(cairo, picture->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_BILINEAR);
    // Padding extends the edge pixels over any part of the bounds the rounded-up surface does not
    // reach, and bilinear filtering smooths the stretch.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

}  // namespace platform

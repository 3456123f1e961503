#include "platform/render/UIGraphicsImageContext.h"

#include <cmath>

#include "platform/render/DrawContext.h"
#include "platform/render/ImageDrawing.h"
#include "platform/runtime/Clock.h"

namespace platform {
namespace {

// A hair under a whole pixel is that pixel, so that a size of 100 at a scale that is not exact in
// binary still makes 100 pixels.
int pixelsFor(double points, double scale) { return static_cast<int>(std::ceil(points * scale - 1e-6)); }

bool fitsABitmap(Size size, double scale) {
    const auto fits = [scale](double points) {
        return std::isfinite(points) && points * scale >= 1 - 1e-6 &&
               points * scale <= UIGraphicsImageContext::kLargestSide;
    };
    return scale > 0 && std::isfinite(scale) && fits(size.width) && fits(size.height);
}

}  // namespace

UIGraphicsImageContext::UIGraphicsImageContext(Size size, double scale) : size_(size), scale_(scale) {
    if (!fitsABitmap(size, scale)) {
        return;
    }
    surface_ = RenderSurface(pixelsFor(size.width, scale), pixelsFor(size.height, scale));
    if (!surface_.isValid()) {
        return;
    }
    cairo_ = cairo_create(surface_.cairoSurface());
    cairo_scale(cairo_, scale, scale);
}

UIGraphicsImageContext::~UIGraphicsImageContext() {
    if (cairo_ != nullptr) {
        cairo_destroy(cairo_);
    }
}

void UIGraphicsImageContext::drawImage(const UIImagePtr& image, const Rect& rect) {
    if (!isValid()) {
        return;
    }
    DrawContext context{cairo_, scale_, now(), images_, text_, regions_};
    platform::drawImage(context, image, rect);
}

void UIGraphicsImageContext::drawText(const std::string& text, const UIFont& font, const UIColor& color,
                                      const Rect& rect) {
    if (!isValid() || text.empty() || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    TextStyle style;
    style.font = font;
    style.color = color;
    style.alignment = NSTextAlignment::Left;
    style.numberOfLines = 0;
    // Set in a box exactly as tall as the whole text, which the painter's vertical centring leaves
    // at the rectangle's top; the rectangle then cuts off what does not fit.
    const double height = text_.measure(text, font, rect.size.width, 0).height;
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_clip(cairo_);
    text_.draw(cairo_, text, style, Rect(rect.minX(), rect.minY(), rect.size.width, height));
    cairo_restore(cairo_);
}

UIImagePtr UIGraphicsImageContext::image() const {
    if (!isValid()) {
        return nullptr;
    }
    cairo_surface_flush(surface_.cairoSurface());
    return UIImage::imageWithPixels(surface_.toRGBA(), scale_);
}

Size measureText(const std::string& text, const UIFont& font, double width) {
    if (text.empty()) {
        return {};
    }
    TextPainter painter;
    return painter.measure(text, font, width, 0);
}

}  // namespace platform

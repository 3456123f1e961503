#pragma once

#include <string>

#include <cairo.h>

#include "platform/geometry/Geometry.h"
#include "platform/image/UIImage.h"
#include "platform/render/DeviceRegionCache.h"
#include "platform/render/ImageSurfaceCache.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/TextPainter.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

namespace platform {

// A bitmap to compose a picture in: a size in points, a number of pixels per point, transparent
// until drawn on. Its Cairo context draws in points with the origin at the top left. One thread at
// a time.
class UIGraphicsImageContext {
public:
    // The bitmap's sides in pixels are the size times the scale, rounded up. A side of no pixel, or
    // over kLargestSide, makes an invalid context that draws nothing and gives no image.
    static constexpr int kLargestSide = 16384;

    UIGraphicsImageContext(Size size, double scale);
    ~UIGraphicsImageContext();
    UIGraphicsImageContext(const UIGraphicsImageContext&) = delete;
    UIGraphicsImageContext& operator=(const UIGraphicsImageContext&) = delete;

    bool isValid() const { return cairo_ != nullptr; }
    // Null for an invalid context.
    cairo_t* cairo() const { return cairo_; }
    Size size() const { return size_; }

    // The image as it is shown (its orientation applied), stretched into the rectangle.
    void drawImage(const UIImagePtr& image, const Rect& rect);
    // The text in the font and colour, wrapped at the rectangle's width and set from its top edge;
    // what lies outside the rectangle is cut off.
    void drawText(const std::string& text, const UIFont& font, const UIColor& color, const Rect& rect);

    // What has been drawn so far, at the context's scale.
    UIImagePtr image() const;

private:
    Size size_;
    double scale_;
    RenderSurface surface_;
    cairo_t* cairo_ = nullptr;
    ImageSurfaceCache images_;
    TextPainter text_;
    DeviceRegionCache regions_;
};

// The size the text takes in the font when wrapped at `width` (at line breaks only when `width` is
// not positive); nothing for an empty text.
Size measureText(const std::string& text, const UIFont& font, double width);

}  // namespace platform

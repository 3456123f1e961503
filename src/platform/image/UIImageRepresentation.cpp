#include <algorithm>
#include <cmath>

#include "platform/image/ImageOrientation.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/image/UIImage.h"

namespace platform {
namespace {

int jpegQualityPercent(double quality) {
    const double clamped = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
    return static_cast<int>(std::lround(clamped * 100));
}

}  // namespace

std::optional<Bytes> UIImageJPEGRepresentation(const UIImage& image, double quality) {
    return encodeJpeg(pixelsDrawnUpright(image.pixels(), image.imageOrientation()), PixelOrder::RGBA,
                      jpegQualityPercent(quality));
}

std::optional<Bytes> UIImagePNGRepresentation(const UIImage& image) {
    return encodePngRGBA(pixelsDrawnUpright(image.pixels(), image.imageOrientation()));
}

}  // namespace platform

/*
 * Reads the size an image's header declares, refuses it when there is none or it is above
 * kMaxImagePixels, and only then hands the bytes to the decoder that their leading bytes name.
 */
#include "platform/image/ImageDecoding.h"

#include <optional>

#include "platform/image/GifDecoding.h"
#include "platform/image/ImageDimensions.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/image/RareImageFormats.h"
#include "platform/image/WebpDecoding.h"

namespace platform {

cv::Mat decodeRGBA(const Bytes& data, int reduction) {
    // The one check of a picture's size, before any decoder allocates its pixels.
    const std::optional<PixelSize> size = declaredImageSize(data);
    if (!size || size->pixels() > kMaxImagePixels) {
        return {};
    }
    // The format is judged again from the same bytes, so it is the one whose header gave the size;
    // only JPEG takes the reduction.
    switch (imageFormatOf(data)) {
    case ImageFormat::JPEG:
        return decodeJpegRGBA(data, reduction);
    case ImageFormat::PNG:
        return decodePngRGBA(data);
    case ImageFormat::GIF:
        return decodeGifRGBA(data);
    case ImageFormat::WebP:
        return decodeWebpRGBA(data);
    case ImageFormat::BMP:
    case ImageFormat::TIFF:
    case ImageFormat::PNM:
        return decodeRareFormatRGBA(data);
    case ImageFormat::None:
        return {};
    }
    return {};
}

}  // namespace platform

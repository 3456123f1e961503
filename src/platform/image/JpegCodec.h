#pragma once

#include <optional>
#include <span>

#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace platform {

// JPEG bytes through libjpeg-turbo. The reduction (1, 2, 4 or 8) divides the width and the height
// while decoding, which costs a fraction of a full decode. The pixels come out 8-bit RGBA, opaque,
// turned upright by the file's EXIF orientation; empty when the bytes cannot be decoded. A file
// cut short gives its decoded part over grey, as libjpeg does.
cv::Mat decodeJpegRGBA(std::span<const std::uint8_t> jpeg, int reduction = 1);

// The order of the colour channels of 8-bit pixels: cameras give blue-green-red, images keep
// red-green-blue-alpha (the alpha is left out of a JPEG).
enum class PixelOrder { BGR, RGBA };

// Baseline JPEG with 4:2:0 chroma and libjpeg's accurate transform, as libjpeg's defaults write
// it; the quality is libjpeg's 0 to 100 scale. Nothing when the pixels do not fit the order.
std::optional<Bytes> encodeJpeg(const cv::Mat& pixels, PixelOrder order, int quality);

}  // namespace platform

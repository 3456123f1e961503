#pragma once

#include <optional>
#include <span>

#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace platform {

// PNG bytes through libpng as 8-bit RGBA: palettes, grey and transparency expanded, 16-bit channels
// rounded to 8 bits, an opaque alpha where the file has none. Empty when the bytes cannot be
// decoded, are cut short or declare more than kMaxImagePixels.
cv::Mat decodePngRGBA(std::span<const std::uint8_t> png);

// 8-bit RGBA pixels as PNG, written for speed (zlib's fastest level on rows filtered by their left
// neighbour); nothing for other pixels.
std::optional<Bytes> encodePngRGBA(const cv::Mat& rgba);

}  // namespace platform

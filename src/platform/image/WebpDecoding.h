#pragma once

#include <span>

#include <opencv2/core/mat.hpp>

namespace platform {

// A still WebP picture through libwebp as 8-bit RGBA (opaque where the file has no alpha); empty
// when the bytes cannot be decoded, hold an animation or declare more than kMaxImagePixels.
cv::Mat decodeWebpRGBA(std::span<const std::uint8_t> webp);

}  // namespace platform

#pragma once

#include <span>

#include <opencv2/core/mat.hpp>

namespace platform {

// The first picture of a GIF through giflib as 8-bit RGBA on its logical screen: transparent where
// that picture leaves the screen uncovered or names its transparent colour, opaque elsewhere.
// Empty when the bytes cannot be decoded, when the picture lies outside the screen or when the
// screen declares more than kMaxImagePixels. Later pictures of an animation are not read.
cv::Mat decodeGifRGBA(std::span<const std::uint8_t> gif);

}  // namespace platform

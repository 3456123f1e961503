#pragma once

#include <span>

#include <opencv2/core/mat.hpp>

#include "platform/image/UIImage.h"

namespace platform {

// True for the orientations shown a quarter turn away from how the pixels are stored.
bool swapsWidthAndHeight(UIImageOrientation orientation);

// The pixels turned and mirrored as an image with this orientation is shown; shares the pixels
// for Up.
cv::Mat pixelsDrawnUpright(const cv::Mat& pixels, UIImageOrientation orientation);

// How a JPEG file's pixels are to be turned by the orientation (tag 274) of its EXIF data, the
// first APP1 segment marked "Exif"; Up without one, and for values other than 1 to 8.
UIImageOrientation jpegExifOrientation(std::span<const std::uint8_t> jpeg);

}  // namespace platform

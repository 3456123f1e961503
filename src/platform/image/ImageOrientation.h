#pragma once

#include <opencv2/core/mat.hpp>

#include "platform/image/UIImage.h"

namespace platform {

// True for the orientations shown a quarter turn away from how the pixels are stored.
bool swapsWidthAndHeight(UIImageOrientation orientation);

// The pixels turned and mirrored as an image with this orientation is shown; shares the pixels
// for Up.
cv::Mat pixelsDrawnUpright(const cv::Mat& pixels, UIImageOrientation orientation);

}  // namespace platform

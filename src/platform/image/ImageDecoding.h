#pragma once

#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace platform {

// Decodes image bytes to upright 8-bit RGBA pixels; an empty matrix when they cannot be decoded,
// when their format's header gives no size (see declaredImageSize) or when it declares more than
// kMaxImagePixels. A JPEG is decoded at 1/reduction of its width and height (1, 2, 4 or 8), which
// costs that much less; other formats come at their full size.
cv::Mat decodeRGBA(const Bytes& data, int reduction = 1);

}  // namespace platform

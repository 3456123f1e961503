#pragma once

#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace platform {

// Decodes image bytes to upright 8-bit RGBA pixels; an empty matrix when they cannot be decoded,
// when their format's header gives no size (see declaredImageSize) or when it declares more than
// kMaxImagePixels.
cv::Mat decodeRGBA(const Bytes& data);

}  // namespace platform

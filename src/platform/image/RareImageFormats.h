#pragma once

#include <span>

#include <opencv2/core/mat.hpp>

namespace platform {

// A BMP, TIFF or PNM picture as 8-bit RGBA, through OpenCV's image codecs, which are loaded the
// first time such a picture is read: that module and the hundred libraries it needs would cost every
// launch more than all the rest of the app, for formats that few pictures come in. Empty when the
// bytes cannot be decoded or the module cannot be loaded (with a line in the system log).
cv::Mat decodeRareFormatRGBA(std::span<const std::uint8_t> bytes);

}  // namespace platform

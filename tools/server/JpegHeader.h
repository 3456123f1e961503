#pragma once

#include <opencv2/core.hpp>

#include <optional>
#include <string_view>

namespace refserver {

// The pixel size that a JPEG's frame header declares, read without decoding, so that an oversized
// picture is refused before any memory is spent on it. Absent when the bytes are no JPEG.
std::optional<cv::Size> jpegFrameSize(std::string_view bytes);

}  // namespace refserver

#pragma once

#include <optional>
#include <string>

#include <opencv2/core/mat.hpp>

#include "platform/geometry/Geometry.h"

namespace platform {

struct DecodedQRCode {
    // The code's text as UTF-8, whatever character set it was written in.
    std::string text;
    // Where the code lies, as fractions of the picture's width and height.
    Rect bounds;
};

// The first QR code that zxing-cpp reads in the area of an 8-bit grey picture (zxing-cpp is loaded
// by the first call; nothing, with a line in the system log, when it cannot be). The area is given
// as fractions of the picture (x, y, width, height; the whole picture is (0, 0, 1, 1)) and is cut
// to the picture. Nothing when no code is read or the area holds no pixel. Thread-safe.
std::optional<DecodedQRCode> decodeQRCode(const cv::Mat& grey, Rect area = Rect(0, 0, 1, 1));

}  // namespace platform

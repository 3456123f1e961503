#pragma once

#include <string>

#include <opencv2/core/mat.hpp>

namespace testsupport {

// A QR code of the text (UTF-8, written with the UTF-8 character set) as an 8-bit grey picture
// about `side` pixels square: black modules on white with a quiet zone of four modules.
cv::Mat qrCodePicture(const std::string& text, int side);

// A camera-like 8-bit BGR picture of the given size: a soft grey gradient with the grey code picture
// placed with its top left corner at `at` (none for an empty code picture).
cv::Mat sceneWithCode(const cv::Mat& code, cv::Size size, cv::Point at);

}  // namespace testsupport

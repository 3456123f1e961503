#pragma once

#include <string>

#include <opencv2/core/mat.hpp>

#include "platform/image/UIImage.h"

namespace faceimages {

// The astronaut portrait of the test fixtures, 512 x 512 RGBA, one frontal face of about 100 x 100.
cv::Mat astronautRGBA();

// The pixels placed at the given corner of a grey canvas of the given size.
cv::Mat onCanvas(const cv::Mat& rgba, cv::Size canvas, cv::Point corner);
// The pixels scaled by a factor.
cv::Mat scaled(const cv::Mat& rgba, double factor);
// Two copies of the pixels side by side.
cv::Mat sideBySide(const cv::Mat& rgba);

// An RGB matrix as the RGBA that UIImage stores (opaque alpha).
cv::Mat withOpaqueAlpha(const cv::Mat& rgb);

platform::UIImagePtr imageOf(const cv::Mat& rgba,
                             platform::UIImageOrientation orientation = platform::UIImageOrientation::Up);

}  // namespace faceimages

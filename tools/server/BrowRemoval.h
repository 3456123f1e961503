#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

namespace refserver {

// The band that a brow covers: along its landmarks, reaching a little above and well below them.
// 255 inside, 0 elsewhere, the size of the photo.
cv::Mat browBands(cv::Size photoSize, const FaceLandmarks& landmarks);

// The photo with the user's own brows painted over with the skin around them.
cv::Mat removeBrows(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks);

}  // namespace refserver

#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

namespace refserver {

// The photo with the user's own brows replaced by skin that keeps the texture and the light of the
// skin around them, blended in over a soft edge.
cv::Mat removeBrows(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks);

// The part of a photo of `photoSize` that removeBrows may change.
cv::Rect removalArea(const FaceLandmarks& landmarks, cv::Size photoSize);

}  // namespace refserver

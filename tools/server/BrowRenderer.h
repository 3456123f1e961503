#pragma once

#include "server/BrowStyle.h"
#include "server/BrowTemplates.h"
#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

namespace refserver {

struct TryOn {
    cv::Mat result;    // the photo with the template's brows
    cv::Mat browLine;  // the outline of those brows over a light copy of the photo
};

// Draws the template on both brows of `browless` (the photo after removeBrows), with soft edges,
// in the style's colour and with its density as opacity.
TryOn renderTryOn(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks,
                  const BrowTemplate& brow, const BrowStyle& style);

}  // namespace refserver

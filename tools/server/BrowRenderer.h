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

// Draws the template's hair strokes on both brows of `browless` (the photo after removeBrows): in
// the style's natural colour, darkened and lightened by the skin's own light beneath, with the
// density as opacity and the size stretching the template about the brow's middle line.
TryOn renderTryOn(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks,
                  const BrowTemplate& brow, const BrowStyle& style);

}  // namespace refserver

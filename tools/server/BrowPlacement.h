#pragma once

#include "server/BrowStyle.h"
#include "server/BrowTemplates.h"
#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

namespace refserver {

// Where a template's mask lands on one brow: from mask pixels to photo pixels. The ends of the
// template's middle line go to the ends of the user's brow, mirrored for the brow left of the nose;
// the size then stretches it about its centre, more in thickness than in length.
cv::Matx23d browPlacement(const FaceLandmarks& landmarks, BrowSide side, const BrowTemplate& brow, BrowSize size);

}  // namespace refserver

#pragma once

#include "server/BrowStyle.h"
#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

namespace refserver {

// The colour a brow of `colour` has on skin in the light a well-lit face has (BGR, 0 to 255): a warm,
// soft black and a mid brown, as brow hair and brow pencils are, never a grey.
cv::Vec3f naturalTone(BrowColour colour);

// The colour of the user's own brow hair in the photo: the mean of the darkest part of the band
// along both brows' landmarks. Black when the band is empty.
cv::Vec3f ownBrowColour(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks);

// The tone to draw: black leans a little towards the user's own hair colour, so that it reads as
// this person's black; brown is brown whatever the hair.
cv::Vec3f toneFor(BrowColour colour, cv::Vec3f ownHair);

// How the skin's light scales the tone at each pixel of `browlessArea` (CV_32F): its brightness over
// the skin's usual brightness `skinLevel`, times how well lit the face is as a whole, so that a
// brow in shadow is darker and a face in dim light gets darker brows.
cv::Mat skinLight(const cv::Mat& browlessArea, double skinLevel);

// The usual brightness of the skin where the brows go, in the photo without brows.
double skinLevelAtBrows(const cv::Mat& browless, const FaceLandmarks& landmarks);

}  // namespace refserver

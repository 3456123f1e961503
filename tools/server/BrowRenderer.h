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
// the style's natural colour, darkened and lightened by the skin's own light beneath and carrying
// the photo's own grain, with the density as opacity and the size stretching the template about
// the brow's middle line. A brow too small on the photo for the template's hairs to show as strokes
// gets their grain instead of an even shade.
TryOn renderTryOn(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks,
                  const BrowTemplate& brow, const BrowStyle& style);

// What every try-on on one photo takes from the whole photo, found once.
struct BrowSetting {
    cv::Size photoSize;
    cv::Vec3f ownHair;  // the colour of the user's own brows
    double skinLevel;   // the usual brightness of the skin where the brows go, without brows
};

BrowSetting browSettingOf(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks);

// The photo lightened for the brow-line picture.
cv::Mat lightCopy(const cv::Mat& photo);

// Part of a picture of the photo's size: its pixels and where they lie.
struct PicturePart {
    cv::Rect area;
    cv::Mat pixels;
};

// The part of the photo that a try-on of `brow` at `size` changes, on either picture: nothing of
// the pictures outside it differs from the browless photo and the light copy.
cv::Rect tryOnArea(const FaceLandmarks& landmarks, const BrowTemplate& brow, BrowSize size,
                   const BrowSetting& setting);

// renderTryOn on parts of the pictures: `result` holds the browless photo, `browLine` the light copy
// and `photo` the photo, each over an area that holds tryOnArea. The parts end as those of
// renderTryOn's pictures; false, with nothing drawn, when an area falls short.
bool drawTryOn(PicturePart& result, PicturePart& browLine, const PicturePart& photo, const FaceLandmarks& landmarks,
               const BrowTemplate& brow, const BrowStyle& style, const BrowSetting& setting);

}  // namespace refserver

#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

namespace refserver {

// The user's own hairs of one brow, and the skin around them that a removal may draw on.
struct BrowHairs {
    cv::Rect area;     // the part of the photo the brow and its skin lie in
    cv::Mat hairs;     // CV_8UC1 over `area`: 255 on the brow (its hairs and the skin between them)
    cv::Mat skin;      // CV_8UC1 over `area`: 255 on the skin above and beside the brow, lit as the brow ridge is
    cv::Mat litSkin;   // CV_8UC1 over `area`: skin above and beside the brow, a little way off it, that the
                       // brow's own test does not take for hair: what tells the skin's light where it was
    cv::Mat shade;     // CV_8UC1 over `area`: 255 on the lid's skin below the brow, in the ridge's shade
    cv::Mat eyeClear;  // CV_8UC1 over `area`: 0 on the eye and its lashes, which nothing may touch
    cv::Mat lid;       // CV_8UC1 over `area`: 255 on the lid's crease below the brow and the lid below it,
                       // which a removal leaves as it is
    cv::Mat otherHair; // CV_8UC1 over `area`: 255 on hair beyond the brow (a fringe, the hair line, the
                       // temples), which a removal leaves as it is
};

// Finds the brow in the photo itself: what is clearly darker than the skin around it, inside a
// generous region around the brow's landmarks, grown from what lies darkest along them. The region
// stops short of the eye; hair that runs on beyond it (a fringe, the temples, a glasses frame) is
// taken only where it covers the brow itself.
// The `area` that findBrowHairs gives that brow in a photo of `photoSize`.
cv::Rect browArea(const FaceLandmarks& landmarks, BrowSide side, cv::Size photoSize);

BrowHairs findBrowHairs(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks, BrowSide side);

}  // namespace refserver

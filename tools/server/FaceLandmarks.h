#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace refserver {

// The 68 points of the iBUG annotation on one face, in photo pixels. Points 17-21 run along the brow
// on the photo's left from its outer end to its inner end, 22-26 along the other from inner to outer.
struct FaceLandmarks {
    std::array<cv::Point2f, 68> points;

    const cv::Point2f& operator[](std::size_t index) const { return points[index]; }
};

enum class BrowSide { PhotoLeft, PhotoRight };

// The five points of one brow ordered from its inner end (head) to its outer end (tail).
std::array<cv::Point2f, 5> browFromHeadToTail(const FaceLandmarks& landmarks, BrowSide side);

// The six points of the eye below that brow.
std::array<cv::Point2f, 6> eyeBelow(const FaceLandmarks& landmarks, BrowSide side);

}  // namespace refserver

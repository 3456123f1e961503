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

// The mean length of both brows from head to tail, in pixels; at least 2.
double browLength(const FaceLandmarks& landmarks);

// The unit vector from the brows towards the chin, square to the line through the eyes' outer corners.
cv::Point2f faceDown(const FaceLandmarks& landmarks);

// Both brows' landmark lines moved down by `centre` brow lengths and drawn `thickness` brow lengths
// wide, over `area` of the photo: 255 on the band, CV_8UC1 of the area's size.
cv::Mat browLineBand(cv::Rect area, const FaceLandmarks& landmarks, double centre, double thickness);

}  // namespace refserver

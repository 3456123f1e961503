#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

#include <array>

namespace refserver {

// The line of one brow seen with its head on the left and the face upright.
struct BrowShape {
    double arch = 0;             // height of its highest middle point above the line from head to tail, per length
    double tailRiseDegrees = 0;  // angle of the line from head to tail; positive when the tail is higher
};

// Proportions of a face, free of the photo's size and of a tilted head.
struct FaceMeasures {
    double faceRatio = 0;      // width between the ears over height from the brows to the chin
    double jawRatio = 0;       // jaw width over face width
    double eyeSpacing = 0;     // gap between the eyes over the width of one eye
    double browEyeRatio = 0;   // height of the brows above the eyes over the distance between the eyes
    double browThickness = 0;  // thickness of the brows as seen in the photo, over their length
    double browLength = 0;     // pixels
    BrowShape brow;            // mean of both brows
};

// `towardsTail` runs along the eye line from the brow's head side to its tail side, `up` to the forehead.
BrowShape browShape(const std::array<cv::Point2f, 5>& headToTail, cv::Point2f towardsTail, cv::Point2f up);

FaceMeasures measureFace(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks);

}  // namespace refserver

/*
 * Derives from the 68 landmarks each brow's points in head-to-tail order, each eye's six points,
 * the mean brow length and the face's downward direction. browLineBand builds on those to mask a
 * band along both brows.
 */
#include "server/FaceLandmarks.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace refserver {

std::array<cv::Point2f, 5> browFromHeadToTail(const FaceLandmarks& landmarks, BrowSide side) {
    std::array<cv::Point2f, 5> brow;
    for (std::size_t i = 0; i < brow.size(); ++i) {
        // The photo-left brow's landmarks run from its tail at 17 to its head at 21, so they are
        // read backwards.
        brow[i] = side == BrowSide::PhotoLeft ? landmarks[21 - i] : landmarks[22 + i];
    }
    return brow;
}

std::array<cv::Point2f, 6> eyeBelow(const FaceLandmarks& landmarks, BrowSide side) {
    const std::size_t first = side == BrowSide::PhotoLeft ? 36 : 42;
    std::array<cv::Point2f, 6> eye;
    for (std::size_t i = 0; i < eye.size(); ++i) {
        eye[i] = landmarks[first + i];
    }
    return eye;
}

double browLength(const FaceLandmarks& landmarks) {
    double sum = 0;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const auto brow = browFromHeadToTail(landmarks, side);
        sum += cv::norm(brow[4] - brow[0]);
    }
    return std::max(2.0, sum / 2.0);
}

cv::Point2f faceDown(const FaceLandmarks& landmarks) {
    const cv::Point2f across = landmarks[45] - landmarks[36];
    const double length = cv::norm(across);
    // Turns the corner-to-corner line a quarter: corners along (1, 0) give (0, 1), down the image.
    // Coinciding corners fall back to straight down.
    return length > 0 ? cv::Point2f(-across.y, across.x) / float(length) : cv::Point2f(0, 1);
}

cv::Mat browLineBand(cv::Rect area, const FaceLandmarks& landmarks, double centre, double thickness) {
    const double length = browLength(landmarks);
    // One offset both moves the lines down and puts them in the area's coordinates. With a brow
    // length of 100 and centre 0.06 they move 6 pixels, and thickness 0.14 draws them 14 pixels
    // wide.
    const cv::Point2f shift = faceDown(landmarks) * float(centre * length) - cv::Point2f(area.tl());
    cv::Mat band = cv::Mat::zeros(area.size(), CV_8UC1);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        std::vector<cv::Point> line;
        for (const cv::Point2f& point : browFromHeadToTail(landmarks, side)) {
            line.emplace_back(point + shift);
        }
        cv::polylines(band, line, false, cv::Scalar(255), std::max(1, int(std::lround(thickness * length))));
    }
    return band;
}

}  // namespace refserver

#include "server/FaceLandmarks.h"

namespace refserver {

std::array<cv::Point2f, 5> browFromHeadToTail(const FaceLandmarks& landmarks, BrowSide side) {
    std::array<cv::Point2f, 5> brow;
    for (std::size_t i = 0; i < brow.size(); ++i) {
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

}  // namespace refserver

/*
 * Carries the OpenCV steps of the face check. The photo becomes a histogram-equalised grey image
 * at half size, the classifier scans that for faces, the largest is picked, and its rectangle is
 * doubled back onto the full-size photo. The steps keep no state, and only detectFaces uses the
 * classifier.
 */
#include "makeover/FaceSearch.h"

#include <algorithm>
#include <tuple>

#include <opencv2/imgproc.hpp>

namespace velorin {

namespace {

// kSmallestFace is measured on the half-size image, so 40 × 40 here means 80 × 80 on the photo.
constexpr double kScaleStep = 1.1;
constexpr int kMinimumNeighbours = 2;
const cv::Size kSmallestFace(40, 40);
constexpr bool kCannyPruning = true;

bool comesFirstInReadingOrder(const cv::Rect& a, const cv::Rect& b) {
    // std::tie compares y, then x, width and height, which orders any two distinct rectangles.
    return std::tie(a.y, a.x, a.width, a.height) < std::tie(b.y, b.x, b.width, b.height);
}

}  // namespace

cv::Size halfSizeOf(cv::Size photo) {
    // Integer division truncates: a 5 × 3 photo gives 2 × 1, and a 1-pixel side gives 0.
    return {photo.width / 2, photo.height / 2};
}

cv::Mat equalisedHalfSizeGrey(const cv::Mat& photo) {
    const cv::Size half = halfSizeOf(photo.size());
    // True when either half side is zero, before any conversion runs.
    if (half.empty()) {
        return {};
    }
    cv::Mat grey;
    cv::cvtColor(photo, grey, photo.channels() == 4 ? cv::COLOR_RGBA2GRAY : cv::COLOR_BGR2GRAY);
    // Equalises at full size, before the shrink.
    cv::equalizeHist(grey, grey);
    cv::Mat small;
    cv::resize(grey, small, half, 0, 0, cv::INTER_LINEAR);
    return small;
}

std::vector<cv::Rect> detectFaces(platform::ObjectCascade& classifier, const cv::Mat& halfSizeGrey) {
    std::vector<cv::Rect> faces = classifier.detectMultiScale(halfSizeGrey, kScaleStep, kMinimumNeighbours,
                                                              kCannyPruning, kSmallestFace, cv::Size());
    // The sort makes largestFace's first-of-equals choice the same on every run.
    std::sort(faces.begin(), faces.end(), comesFirstInReadingOrder);
    return faces;
}

std::optional<cv::Rect> largestFace(const std::vector<cv::Rect>& faces) {
    std::optional<cv::Rect> best;
    double bestArea = 0;
    for (const cv::Rect& face : faces) {
        const double area = face.width * face.height;
        if (area > bestArea) {
            bestArea = area;
            best = face;
        }
    }
    return best;
}

cv::Rect fullSizeRect(const cv::Rect& halfSizeFace) {
    return {2 * halfSizeFace.x, 2 * halfSizeFace.y, 2 * halfSizeFace.width, 2 * halfSizeFace.height};
}

}  // namespace velorin

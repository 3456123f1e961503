#include "server/BrowRemoval.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

// Fractions of the brow's length. The landmarks may sit anywhere from the brow's middle to its upper
// edge, so the band reaches a little further up than down.
constexpr double bandBelowLandmarks = -0.02;
constexpr double bandThickness = 0.30;
constexpr double clearOfEyelids = 0.08;
constexpr double inpaintRadius = 0.06;
constexpr double featherWidth = 0.05;
constexpr double smoothing = 0.03;
constexpr double darkeningTolerance = 0.12;  // of the skin's brightness
constexpr double paintedBrowLength = 64.0;   // pixels

double browLength(const FaceLandmarks& landmarks) {
    const auto left = browFromHeadToTail(landmarks, BrowSide::PhotoLeft);
    const auto right = browFromHeadToTail(landmarks, BrowSide::PhotoRight);
    return std::max(2.0, (cv::norm(left[0] - left[4]) + cv::norm(right[0] - right[4])) / 2.0);
}

cv::Point2f faceDown(const FaceLandmarks& landmarks) {
    const cv::Point2f axis = landmarks[45] - landmarks[36];
    const double length = cv::norm(axis);
    return length > 0 ? cv::Point2f(-axis.y, axis.x) / float(length) : cv::Point2f(0, 1);
}

// Everything below a line a little above the upper eyelid: painting over lashes would smear them.
std::vector<cv::Point> eyeKeepOut(const FaceLandmarks& landmarks, BrowSide side, cv::Point2f down, double length) {
    const auto eye = eyeBelow(landmarks, side);
    const cv::Point2f above = -down * float(clearOfEyelids * length);
    const cv::Point2f halfEye = (eye[3] - eye[0]) * 0.5f;
    const cv::Point2f deep = down * float(length);
    const cv::Point2f beyondOneCorner = eye[0] - halfEye + above;
    const cv::Point2f beyondOtherCorner = eye[3] + halfEye + above;
    return {beyondOneCorner,   eye[1] + above,           eye[2] + above,
            beyondOtherCorner, beyondOtherCorner + deep, beyondOneCorner + deep};
}

cv::Mat awayFromEyes(cv::Size photoSize, const FaceLandmarks& landmarks) {
    const double length = browLength(landmarks);
    const cv::Point2f down = faceDown(landmarks);
    cv::Mat allowed(photoSize, CV_8UC1, cv::Scalar(255));
    std::vector<std::vector<cv::Point>> keepOut;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        keepOut.push_back(eyeKeepOut(landmarks, side, down, length));
    }
    cv::fillPoly(allowed, keepOut, cv::Scalar(0));
    return allowed;
}

// Painting draws on whatever borders the band, hair and shadows too, while skin where a brow was
// looks like the skin around it. So the border is cleared first: around the band, whatever is
// clearly darker than the skin there takes the colour of the nearby skin, an average weighted by
// distance that keeps the light falling across the face.
cv::Mat skinBorder(const cv::Mat& bgr, const cv::Mat& bands, const cv::Mat& allowed, int ringWidth) {
    cv::Mat ring;
    cv::dilate(bands, ring,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * ringWidth + 1, 2 * ringWidth + 1)));
    ring &= ~bands;
    ring &= allowed;
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    std::vector<unsigned char> levels;
    for (int y = 0; y < ring.rows; ++y) {
        for (int x = 0; x < ring.cols; ++x) {
            if (ring.at<unsigned char>(y, x) != 0) {
                levels.push_back(gray.at<unsigned char>(y, x));
            }
        }
    }
    cv::Mat border = bgr.clone();
    if (levels.empty()) {
        return border;
    }
    // Skin is the brighter part of the ring: its level is three quarters up the ring's brightness.
    const auto skinLevel = levels.begin() + std::ptrdiff_t(3 * levels.size() / 4);
    std::nth_element(levels.begin(), skinLevel, levels.end());
    const cv::Mat dark = ring & (gray < (1.0 - darkeningTolerance) * *skinLevel);
    const cv::Mat skin = ring & ~dark;

    cv::Mat weight;
    skin.convertTo(weight, CV_32F, 1.0 / 255.0);
    cv::Mat colour;
    bgr.convertTo(colour, CV_32FC3);
    cv::Mat weight3;
    cv::cvtColor(weight, weight3, cv::COLOR_GRAY2BGR);
    colour = colour.mul(weight3);
    const double reach = 2.0 * ringWidth;
    cv::GaussianBlur(colour, colour, cv::Size(), reach);
    cv::GaussianBlur(weight, weight, cv::Size(), reach);
    for (int y = 0; y < border.rows; ++y) {
        for (int x = 0; x < border.cols; ++x) {
            const float share = weight.at<float>(y, x);
            if (dark.at<unsigned char>(y, x) != 0 && share > 1e-4f) {
                border.at<cv::Vec3b>(y, x) = cv::Vec3b(colour.at<cv::Vec3f>(y, x) / share);
            }
        }
    }
    return border;
}

}  // namespace

cv::Mat browBands(cv::Size photoSize, const FaceLandmarks& landmarks) {
    const double length = browLength(landmarks);
    const cv::Point2f down = faceDown(landmarks);
    const cv::Point2f shift = down * float(bandBelowLandmarks * length);
    cv::Mat bands = cv::Mat::zeros(photoSize, CV_8UC1);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        std::vector<cv::Point> line;
        for (const cv::Point2f& point : browFromHeadToTail(landmarks, side)) {
            line.emplace_back(cv::Point2f(point + shift));
        }
        cv::polylines(bands, line, false, cv::Scalar(255), std::max(3, int(bandThickness * length)), cv::LINE_8);
    }
    return bands & awayFromEyes(photoSize, landmarks);
}

cv::Mat removeBrows(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks) {
    const double length = browLength(landmarks);
    const cv::Mat bands = browBands(bgrPhoto.size(), landmarks);
    const int feather = std::max(1, int(featherWidth * length));
    const int margin = 4 * feather + 4;
    const cv::Rect work = (cv::boundingRect(bands) + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
                          cv::Rect(0, 0, bgrPhoto.cols, bgrPhoto.rows);
    cv::Mat result = bgrPhoto.clone();
    if (work.empty()) {
        return result;
    }

    // Painting a slightly wider band and blending it in over a soft edge leaves no seam at the border.
    cv::Mat wider;
    cv::dilate(bands(work), wider,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * feather + 1, 2 * feather + 1)));
    const cv::Mat allowed = awayFromEyes(bgrPhoto.size(), landmarks)(work);
    wider &= allowed;

    // Skin over a brow has no detail worth the cost of painting it at full size: the work grows with
    // the painted area times the radius squared.
    const double shrink = std::min(1.0, paintedBrowLength / length);
    const cv::Size smallSize(std::max(1, int(std::lround(work.width * shrink))),
                             std::max(1, int(std::lround(work.height * shrink))));
    cv::Mat small;
    cv::Mat smallMask;
    cv::Mat smallAllowed;
    cv::resize(bgrPhoto(work), small, smallSize, 0, 0, cv::INTER_AREA);
    cv::resize(wider, smallMask, small.size(), 0, 0, cv::INTER_NEAREST);
    cv::resize(allowed, smallAllowed, small.size(), 0, 0, cv::INTER_NEAREST);
    const double radius = std::max(2.0, inpaintRadius * length * shrink);
    cv::Mat painted;
    cv::inpaint(skinBorder(small, smallMask, smallAllowed, int(std::ceil(radius)) + 1), smallMask, painted, radius,
                cv::INPAINT_TELEA);
    // Inpainting draws streaks along the band; skin has none.
    cv::GaussianBlur(painted, painted, cv::Size(), std::max(1.0, smoothing * length * shrink));
    cv::resize(painted, painted, work.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat soft;
    cv::GaussianBlur(bands(work), soft, cv::Size(), feather);
    cv::max(soft, bands(work), soft);
    soft &= wider;
    cv::Mat weight;
    soft.convertTo(weight, CV_32F, 1.0 / 255.0);
    const cv::Mat rest = 1.0 - weight;
    cv::Mat blended;
    cv::blendLinear(painted, bgrPhoto(work), weight, rest, blended);
    blended.copyTo(result(work));
    return result;
}

}  // namespace refserver

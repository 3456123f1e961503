/*
 * Measures a face from its landmarks and the photo's grey: face, jaw and eye-spacing ratios, brow
 * height, brow thickness from runs of dark pixels, and each brow's tail rise and arch. Directions
 * come from the line between the eye centres rather than the image axes, so the face's roll does
 * not change the result. Most lengths are divided by another length of the same face, so they do
 * not depend on the photo's size.
 */
#include "server/FaceMeasures.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace refserver {

namespace {

cv::Point2f centre(const auto& points) {
    cv::Point2f sum(0, 0);
    for (const auto& point : points) {
        sum += point;
    }
    return sum / float(points.size());
}

cv::Point2f unit(cv::Point2f v) {
    const double length = cv::norm(v);
    // A zero vector falls back to the image's horizontal, so callers never divide by zero.
    return length > 0 ? v / float(length) : cv::Point2f(1, 0);
}

double distance(cv::Point2f a, cv::Point2f b) { return cv::norm(a - b); }

// From the photo-left eye to the photo-right eye: the face's horizontal, whatever its roll.
cv::Point2f eyeAxis(const FaceLandmarks& landmarks) {
    return unit(centre(eyeBelow(landmarks, BrowSide::PhotoRight)) - centre(eyeBelow(landmarks, BrowSide::PhotoLeft)));
}

// Image rows grow downwards, so the face's up is the eye axis turned a quarter anticlockwise on screen.
cv::Point2f upOf(cv::Point2f axis) { return {axis.y, -axis.x}; }

unsigned char medianOf(const cv::Mat& gray, cv::Rect area) {
    area &= cv::Rect(0, 0, gray.cols, gray.rows);
    if (area.empty()) {
        return 0;
    }
    std::vector<unsigned char> values;
    values.reserve(std::size_t(area.area()));
    for (int y = area.y; y < area.br().y; ++y) {
        const auto* row = gray.ptr<unsigned char>(y);
        values.insert(values.end(), row + area.x, row + area.br().x);
    }
    // For an even count this takes the upper of the two middle values.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Skin just below the eyes, where no hair or brow can be.
unsigned char skinLevel(const cv::Mat& gray, const FaceLandmarks& landmarks, BrowSide side) {
    const auto eye = eyeBelow(landmarks, side);
    const float left = std::min(eye[0].x, eye[3].x);
    const float width = std::abs(eye[3].x - eye[0].x);
    const float bottom = std::max(eye[4].y, eye[5].y);
    // Uses a box one eye width wide that starts 0.4 eye widths below the lower lid and is 0.4
    // widths tall. For an eye 50 pixels wide whose lid is lowest at y 200, that is rows 220 to
    // 239.
    return medianOf(
        gray, cv::Rect(int(left), int(bottom + 0.4f * width), std::max(1, int(width)), std::max(1, int(0.4f * width))));
}

// Longest run of brow-dark pixels across the brow at a landmark, searched from a little above it to
// well below it, since the landmarks follow the brow's upper part.
double thicknessAt(const cv::Mat& gray, cv::Point2f point, cv::Point2f down, double length, double darkBelow) {
    int longest = 0;
    int run = 0;
    // Steps one pixel at a time. With a brow 100 pixels long it takes 48 samples, from 12 above to
    // 35 below, and a longest dark run of 15 gives 0.15. Samples off the image count as light and
    // end a run.
    for (double s = -0.12 * length; s <= 0.35 * length; s += 1.0) {
        const cv::Point2f sample = point + down * float(s);
        const int x = int(std::lround(sample.x));
        const int y = int(std::lround(sample.y));
        const bool dark =
            x >= 0 && y >= 0 && x < gray.cols && y < gray.rows && gray.at<unsigned char>(y, x) < darkBelow;
        run = dark ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest / length;
}

double browThickness(const cv::Mat& gray, const FaceLandmarks& landmarks, cv::Point2f up) {
    double sum = 0;
    int count = 0;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const auto brow = browFromHeadToTail(landmarks, side);
        const double length = std::max(1.0, distance(brow[0], brow[4]));
        // A pixel counts as brow-dark below 82% of the median skin under that side's eye, so the
        // bar follows the photo's exposure.
        const double darkBelow = 0.82 * skinLevel(gray, landmarks, side);
        for (std::size_t i = 1; i <= 3; ++i) {
            sum += thicknessAt(gray, brow[i], -up, length, darkBelow);
            ++count;
        }
    }
    return sum / count;
}

double browHeightOverEyes(const FaceLandmarks& landmarks, cv::Point2f up) {
    double sum = 0;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const auto brow = browFromHeadToTail(landmarks, side);
        const auto eye = eyeBelow(landmarks, side);
        const cv::Point2f browMiddle = (brow[1] + brow[2] + brow[3]) / 3.0f;
        const cv::Point2f upperLid = (eye[1] + eye[2]) / 2.0f;
        sum += (browMiddle - upperLid).dot(up);
    }
    const double eyeDistance =
        distance(centre(eyeBelow(landmarks, BrowSide::PhotoLeft)), centre(eyeBelow(landmarks, BrowSide::PhotoRight)));
    // Averages both sides' height of the brow middle over the upper lid, measured along up, and
    // divides by the distance between the eye centres.
    return sum / 2.0 / std::max(1.0, eyeDistance);
}

}  // namespace

BrowShape browShape(const std::array<cv::Point2f, 5>& headToTail, cv::Point2f towardsTail, cv::Point2f up) {
    const cv::Point2f along = unit(towardsTail);
    const cv::Point2f upwards = unit(up);
    const auto local = [&](cv::Point2f p) {
        const cv::Point2f d = p - headToTail[0];
        return cv::Point2f(d.dot(along), d.dot(upwards));
    };
    const cv::Point2f tail = local(headToTail[4]);
    const double length = std::max(1e-6, cv::norm(tail));
    BrowShape shape;
    shape.tailRiseDegrees = std::atan2(tail.y, tail.x) * 180.0 / std::numbers::pi;
    for (std::size_t i = 1; i <= 3; ++i) {
        const cv::Point2f p = local(headToTail[i]);
        // The cross product over the length squared is the point's height above the head-to-tail
        // chord, in brow lengths. A tail at (100, 10) and a point at (50, 15) give 1000 / 10100,
        // about 0.099. The highest of the three middle points is kept.
        shape.arch = std::max(shape.arch, (tail.x * p.y - tail.y * p.x) / length / length);
    }
    return shape;
}

FaceMeasures measureFace(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks) {
    const cv::Point2f axis = eyeAxis(landmarks);
    const cv::Point2f up = upOf(axis);
    FaceMeasures measures;

    const double width = distance(landmarks[0], landmarks[16]);
    const cv::Point2f browMiddle = (landmarks[19] + landmarks[24]) / 2.0f;
    // Divides the width from jaw point 0 to 16 by the height from the brows' middle to chin point
    // 8; the floor of 1 keeps coinciding points from dividing by zero.
    measures.faceRatio = width / std::max(1.0, distance(browMiddle, landmarks[8]));
    measures.jawRatio = distance(landmarks[4], landmarks[12]) / std::max(1.0, width);
    const double eyeWidth = (distance(landmarks[36], landmarks[39]) + distance(landmarks[42], landmarks[45])) / 2.0;
    measures.eyeSpacing = distance(landmarks[39], landmarks[42]) / std::max(1.0, eyeWidth);
    measures.browEyeRatio = browHeightOverEyes(landmarks, up);

    cv::Mat gray;
    cv::cvtColor(bgrPhoto, gray, cv::COLOR_BGR2GRAY);
    measures.browThickness = browThickness(gray, landmarks, up);

    const auto left = browFromHeadToTail(landmarks, BrowSide::PhotoLeft);
    const auto right = browFromHeadToTail(landmarks, BrowSide::PhotoRight);
    measures.browLength = (distance(left[0], left[4]) + distance(right[0], right[4])) / 2.0;
    // The photo-left brow's tail lies towards the photo's left, so its direction along the brow is
    // the eye axis reversed.
    const BrowShape leftShape = browShape(left, -axis, up);
    const BrowShape rightShape = browShape(right, axis, up);
    measures.brow.arch = (leftShape.arch + rightShape.arch) / 2.0;
    measures.brow.tailRiseDegrees = (leftShape.tailRiseDegrees + rightShape.tailRiseDegrees) / 2.0;
    return measures;
}

}  // namespace refserver

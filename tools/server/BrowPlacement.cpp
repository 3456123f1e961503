#include "server/BrowPlacement.h"

#include <algorithm>

namespace refserver {

namespace {

constexpr double landmarksAboveMiddle = 0.03;  // of the brow's length

struct Stretch {
    double length;
    double thickness;
};

Stretch stretchFor(BrowSize size) {
    switch (size) {
        case BrowSize::Small:
            return {0.92, 0.78};
        case BrowSize::Large:
            return {1.06, 1.28};
        case BrowSize::Medium:
            break;
    }
    return {1.0, 1.0};
}

cv::Matx33d affine(double a, double b, double c, double d, double e, double f) { return {a, b, c, d, e, f, 0, 0, 1}; }

cv::Matx33d translation(cv::Point2d by) { return affine(1, 0, by.x, 0, 1, by.y); }

// The rotation and uniform scale (and then shift) that take `from` onto `to`, treating points as
// complex numbers: z -> s (z - fromHead) + toHead with s = (toTail - toHead) / (fromTail - fromHead).
cv::Matx33d similarity(cv::Point2d fromHead, cv::Point2d fromTail, cv::Point2d toHead, cv::Point2d toTail) {
    const cv::Point2d u = fromTail - fromHead;
    const cv::Point2d v = toTail - toHead;
    const double norm = u.dot(u) > 0 ? u.dot(u) : 1.0;
    const double a = (v.x * u.x + v.y * u.y) / norm;
    const double b = (v.y * u.x - v.x * u.y) / norm;
    return translation(toHead) * affine(a, -b, 0, b, a, 0) * translation(-fromHead);
}

}  // namespace

cv::Matx23d browPlacement(const FaceLandmarks& landmarks, BrowSide side, const BrowTemplate& brow, BrowSize size) {
    const auto points = browFromHeadToTail(landmarks, side);
    // The landmarks follow the brow's upper half; the template's spine is its middle line.
    const cv::Point2d lower = cv::Point2d(faceDown(landmarks)) * (landmarksAboveMiddle * browLength(landmarks));
    const cv::Point2d head = cv::Point2d(points[0]) + lower;
    const cv::Point2d tail = cv::Point2d(points[4]) + lower;

    const cv::Matx33d mirror =
        side == BrowSide::PhotoLeft ? affine(-1, 0, brow.mask.cols, 0, 1, 0) : cv::Matx33d::eye();
    const cv::Vec3d templateHead = mirror * cv::Vec3d(brow.spine[0].x, brow.spine[0].y, 1);
    const cv::Vec3d templateTail = mirror * cv::Vec3d(brow.spine[4].x, brow.spine[4].y, 1);
    const cv::Matx33d fit =
        similarity({templateHead[0], templateHead[1]}, {templateTail[0], templateTail[1]}, head, tail);

    // The template's own axes as they lie on the photo.
    cv::Point2d down(fit(0, 1), fit(1, 1));
    down /= std::max(1e-9, cv::norm(down));
    const cv::Point2d along(down.y, -down.x);

    const Stretch stretch = stretchFor(size);
    const cv::Point2d centre = (head + tail) * 0.5;
    const cv::Matx22d scale = stretch.length * cv::Matx21d(along.x, along.y) * cv::Matx12d(along.x, along.y) +
                              stretch.thickness * cv::Matx21d(down.x, down.y) * cv::Matx12d(down.x, down.y);
    const cv::Matx33d resize =
        translation(centre) * affine(scale(0, 0), scale(0, 1), 0, scale(1, 0), scale(1, 1), 0) * translation(-centre);

    const cv::Matx33d placement = resize * fit * mirror;
    return cv::Matx23d(placement(0, 0), placement(0, 1), placement(0, 2), placement(1, 0), placement(1, 1),
                       placement(1, 2));
}

}  // namespace refserver

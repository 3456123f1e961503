#include "server/BrowRenderer.h"

#include "server/BrowPlacement.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

constexpr double edgeSoftness = 0.012;  // of the brow's length
constexpr double outlineLevel = 0.35;   // of full opacity
constexpr double lightCopyShare = 0.35;

cv::Scalar toneOf(BrowColour colour) {
    return colour == BrowColour::Brown ? cv::Scalar(48, 72, 105) : cv::Scalar(38, 35, 35);
}

// One brow's opacity over the part of the photo it touches.
struct BrowCoverage {
    cv::Rect area;
    cv::Mat alpha;  // CV_32F, 0 to 1
};

BrowCoverage coverageOf(const BrowTemplate& brow, const cv::Matx23d& placement, cv::Size photoSize) {
    // Shrinking the mask first keeps its hairs from aliasing when the brow is small on the photo.
    const double scale = std::sqrt(std::abs(placement(0, 0) * placement(1, 1) - placement(0, 1) * placement(1, 0)));
    BrowCoverage coverage;
    if (scale * brow.mask.cols < 2.0) {  // landmarks run together: no brow to draw
        return coverage;
    }
    cv::Mat mask = brow.mask;
    cv::Matx23d toPhoto = placement;
    if (scale < 0.75) {
        cv::resize(brow.mask, mask, cv::Size(), scale, scale, cv::INTER_AREA);
        const double sx = double(brow.mask.cols) / mask.cols;
        const double sy = double(brow.mask.rows) / mask.rows;
        toPhoto = placement * cv::Matx33d(sx, 0, 0, 0, sy, 0, 0, 0, 1);
    }

    const double softness = std::max(0.6, edgeSoftness * scale * brow.mask.cols);
    const int margin = int(std::ceil(3 * softness)) + 2;
    std::vector<cv::Point2f> corners{
        {0, 0}, {float(mask.cols), 0}, {0, float(mask.rows)}, {float(mask.cols), float(mask.rows)}};
    cv::transform(corners, corners, toPhoto);
    const cv::Rect reach = cv::boundingRect(corners);
    coverage.area =
        (reach + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) & cv::Rect(cv::Point(0, 0), photoSize);
    if (coverage.area.empty()) {
        return coverage;
    }
    toPhoto(0, 2) -= coverage.area.x;
    toPhoto(1, 2) -= coverage.area.y;
    cv::Mat warped;
    cv::warpAffine(mask, warped, toPhoto, coverage.area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    warped.convertTo(coverage.alpha, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(coverage.alpha, coverage.alpha, cv::Size(), softness);
    return coverage;
}

void paint(cv::Mat& image, const BrowCoverage& coverage, cv::Scalar tone, double density) {
    cv::Mat area;
    image(coverage.area).convertTo(area, CV_32FC3);
    cv::Mat alpha3;
    cv::cvtColor(coverage.alpha * density, alpha3, cv::COLOR_GRAY2BGR);
    const cv::Mat colour(area.size(), CV_32FC3, tone);
    const cv::Mat painted = area.mul(cv::Scalar::all(1.0) - alpha3) + colour.mul(alpha3);
    painted.convertTo(image(coverage.area), CV_8UC3);
}

void outline(cv::Mat& image, const BrowCoverage& coverage, cv::Scalar tone, int thickness) {
    cv::Mat inside = coverage.alpha >= outlineLevel;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(inside, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, coverage.area.tl());
    cv::drawContours(image, contours, -1, tone, thickness, cv::LINE_AA);
}

cv::Mat lightCopy(const cv::Mat& photo) {
    cv::Mat light;
    photo.convertTo(light, CV_8UC3, lightCopyShare, 255.0 * (1.0 - lightCopyShare));
    return light;
}

}  // namespace

TryOn renderTryOn(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks,
                  const BrowTemplate& brow, const BrowStyle& style) {
    TryOn tryOn{browless.clone(), lightCopy(photo)};
    const cv::Scalar tone = toneOf(style.colour);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const cv::Matx23d placement = browPlacement(landmarks, side, brow, style.size);
        const BrowCoverage coverage = coverageOf(brow, placement, photo.size());
        if (coverage.area.empty()) {
            continue;
        }
        paint(tryOn.result, coverage, tone, std::clamp(style.density, 0.0, 1.0));
        const double length = cv::norm(landmarks[17] - landmarks[21]) + cv::norm(landmarks[22] - landmarks[26]);
        outline(tryOn.browLine, coverage, tone, std::max(1, int(std::lround(length / 160.0))));
    }
    return tryOn;
}

}  // namespace refserver

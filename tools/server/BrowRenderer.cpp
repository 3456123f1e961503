#include "server/BrowRenderer.h"

#include "server/BrowPlacement.h"
#include "server/BrowTone.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

constexpr double hairSoftness = 0.5;    // pixels: enough to keep a hair from aliasing, not to blur it
constexpr double outlineSpread = 0.02;  // of the brow's length: the strokes merge into one shape
constexpr double outlineLevel = 0.3;    // of full opacity
constexpr double lightCopyShare = 0.35;
constexpr double darkerThanSkin = 0.85;  // a brow hair is never lighter than this share of its skin

// One brow's opacity over the part of the photo it touches.
struct BrowCoverage {
    cv::Rect area;
    cv::Mat alpha;  // CV_32F, 0 to 1
};

BrowCoverage coverageOf(const BrowTemplate& brow, const cv::Matx23d& placement, cv::Size photoSize) {
    // Shrinking the strokes first keeps them from aliasing when the brow is small on the photo.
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

    std::vector<cv::Point2f> corners{
        {0, 0}, {float(mask.cols), 0}, {0, float(mask.rows)}, {float(mask.cols), float(mask.rows)}};
    cv::transform(corners, corners, toPhoto);
    const int margin = 2;
    coverage.area = (cv::boundingRect(corners) + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
                    cv::Rect(cv::Point(0, 0), photoSize);
    if (coverage.area.empty()) {
        return coverage;
    }
    toPhoto(0, 2) -= coverage.area.x;
    toPhoto(1, 2) -= coverage.area.y;
    cv::Mat warped;
    cv::warpAffine(mask, warped, toPhoto, coverage.area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    warped.convertTo(coverage.alpha, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(coverage.alpha, coverage.alpha, cv::Size(), hairSoftness);
    return coverage;
}

// The tone multiplied by the skin's light, and kept darker than the skin it lies on.
cv::Mat browColours(const cv::Mat& skinArea, cv::Vec3f tone, double skinLevel) {
    const cv::Mat light = skinLight(skinArea, skinLevel);
    cv::Mat gray;
    cv::cvtColor(skinArea, gray, cv::COLOR_BGR2GRAY);
    cv::Mat skin;
    gray.convertTo(skin, CV_32F);
    const double toneLevel = std::max(1.0, 0.114 * tone[0] + 0.587 * tone[1] + 0.299 * tone[2]);
    const cv::Mat limit = skin * (darkerThanSkin / toneLevel);
    const cv::Mat scale = cv::min(light, limit);
    cv::Mat scale3;
    cv::merge(std::vector<cv::Mat>{scale * tone[0], scale * tone[1], scale * tone[2]}, scale3);
    return scale3;
}

void paint(cv::Mat& image, const BrowCoverage& coverage, cv::Vec3f tone, double skinLevel, double density) {
    cv::Mat area;
    image(coverage.area).convertTo(area, CV_32FC3);
    const cv::Mat colours = browColours(image(coverage.area), tone, skinLevel);
    const cv::Mat alpha = coverage.alpha * density;
    cv::Mat alpha3;
    cv::merge(std::vector<cv::Mat>{alpha, alpha, alpha}, alpha3);
    const cv::Mat painted = area + (colours - area).mul(alpha3);
    painted.convertTo(image(coverage.area), CV_8UC3);
}

void outline(cv::Mat& image, const BrowCoverage& coverage, cv::Scalar tone, double browLength) {
    cv::Mat shape;
    cv::GaussianBlur(coverage.alpha, shape, cv::Size(), std::max(1.0, outlineSpread * browLength));
    const cv::Mat inside = shape >= outlineLevel;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(inside, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, coverage.area.tl());
    cv::drawContours(image, contours, -1, tone, std::max(1, int(std::lround(browLength / 80.0))), cv::LINE_AA);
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
    const cv::Vec3f tone = toneFor(style.colour, ownBrowColour(photo, landmarks));
    const double skinLevel = skinLevelAtBrows(browless, landmarks);
    const double length = browLength(landmarks);
    const double density = std::clamp(style.density, 0.0, 1.0);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const BrowCoverage coverage = coverageOf(brow, browPlacement(landmarks, side, brow, style.size), photo.size());
        if (coverage.area.empty()) {
            continue;
        }
        paint(tryOn.result, coverage, tone, skinLevel, density);
        outline(tryOn.browLine, coverage, cv::Scalar(tone[0], tone[1], tone[2]), length);
    }
    return tryOn;
}

}  // namespace refserver

#include "server/BrowRenderer.h"

#include "server/BrowHairGrain.h"
#include "server/BrowPlacement.h"
#include "server/BrowTone.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace refserver {

namespace {

constexpr double hairSoftness = 0.5;    // pixels: enough to keep a full-size hair from aliasing, not to blur it
constexpr double outlineSpread = 0.02;  // of the brow's length: the strokes merge into one shape
constexpr double outlineLevel = 0.3;    // of full opacity
constexpr double lightCopyShare = 0.35;
constexpr double darkerThanSkin = 0.85;  // a brow hair is never lighter than this share of its skin
constexpr double grainBlur = 1.0;        // pixels: what the photo holds finer than this is its grain
constexpr int grainReach = 3;            // pixels: how far around a pixel its grain is read from

// One brow's opacity over the part of the photo it touches.
struct BrowCoverage {
    cv::Rect area;
    cv::Mat alpha;  // CV_32F, 0 to 1
};

// How the template's mask is drawn: shrunk first when the brow is small on the photo, which keeps
// the strokes from aliasing, and where its pixels then go on the photo.
struct MaskPlacement {
    double shrink;  // 1 when it is not shrunk
    cv::Size size;
    cv::Matx23d toPhoto;
};

// Nothing when the landmarks run together and there is no brow to draw.
std::optional<MaskPlacement> maskPlacement(cv::Size maskSize, const cv::Matx23d& placement) {
    const double scale = std::sqrt(std::abs(placement(0, 0) * placement(1, 1) - placement(0, 1) * placement(1, 0)));
    if (scale * maskSize.width < 2.0) {
        return std::nullopt;
    }
    if (scale >= 0.75) {
        return MaskPlacement{1.0, maskSize, placement};
    }
    // The size that cv::resize gives the mask for this scale, found without resizing it.
    const cv::Size shrunk(cv::saturate_cast<int>(maskSize.width * scale), cv::saturate_cast<int>(maskSize.height * scale));
    if (shrunk.empty()) {
        return std::nullopt;
    }
    const double sx = double(maskSize.width) / shrunk.width;
    const double sy = double(maskSize.height) / shrunk.height;
    return MaskPlacement{scale, shrunk, placement * cv::Matx33d(sx, 0, 0, 0, sy, 0, 0, 0, 1)};
}

cv::Rect areaOf(const MaskPlacement& placed, cv::Size photoSize) {
    std::vector<cv::Point2f> corners{{0, 0},
                                     {float(placed.size.width), 0},
                                     {0, float(placed.size.height)},
                                     {float(placed.size.width), float(placed.size.height)}};
    cv::transform(corners, corners, placed.toPhoto);
    const int margin = 2;
    return (cv::boundingRect(corners) + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
           cv::Rect(cv::Point(0, 0), photoSize);
}

BrowCoverage coverageOf(const BrowTemplate& brow, const cv::Matx23d& placement, cv::Size photoSize,
                        std::uint64_t grainSeed) {
    BrowCoverage coverage;
    const auto placed = maskPlacement(brow.mask.size(), placement);
    if (!placed) {
        return coverage;
    }
    coverage.area = areaOf(*placed, photoSize);
    if (coverage.area.empty()) {
        return coverage;
    }
    cv::Matx23d toArea = placed->toPhoto;
    toArea(0, 2) -= coverage.area.x;
    toArea(1, 2) -= coverage.area.y;
    if (placed->shrink >= 1.0) {
        cv::Mat warped;
        cv::warpAffine(brow.mask, warped, toArea, coverage.area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(0));
        warped.convertTo(coverage.alpha, CV_32F, 1.0 / 255.0);
        cv::GaussianBlur(coverage.alpha, coverage.alpha, cv::Size(), hairSoftness);
        return coverage;
    }
    // Shrunk, the template's hairs average into an even shade: their grain is put back at the
    // photo's own scale, where a real brow shows it.
    cv::Mat mask;
    cv::resize(brow.mask, mask, cv::Size(), placed->shrink, placed->shrink, cv::INTER_AREA);
    mask.convertTo(mask, CV_32F, 1.0 / 255.0);
    addHairGrain(mask, brow.hairFlow, hairGrainAmount(placed->shrink), grainSeed);
    // Averaged over each pixel, the shrunk mask is as smooth as the photo can show and no smoother:
    // it is moved onto the photo in a way that keeps that sharpness, and not blurred again, which
    // made a small brow a softer smudge than the photo's own detail around it.
    cv::warpAffine(mask, coverage.alpha, toArea, coverage.area.size(), cv::INTER_CUBIC, cv::BORDER_CONSTANT,
                   cv::Scalar(0));
    cv::max(coverage.alpha, 0.0, coverage.alpha);
    cv::min(coverage.alpha, 1.0, coverage.alpha);
    return coverage;
}

int outlineWidth(double browLength) { return std::max(1, int(std::lround(browLength / 80.0))); }

// How far past a brow's coverage drawing it reads or writes: the outline's half line, its smoothed
// edge and more, and the photo's grain.
int drawingReach(double browLength) { return std::max(outlineWidth(browLength) + 2, grainReach); }

cv::Rect grownBy(cv::Rect area, int by, cv::Size photoSize) {
    return (area + cv::Size(2 * by, 2 * by) - cv::Point(by, by)) & cv::Rect(cv::Point(0, 0), photoSize);
}

cv::Mat threeChannels(const cv::Mat& channel) {
    cv::Mat merged;
    cv::merge(std::vector<cv::Mat>{channel, channel, channel}, merged);
    return merged;
}

// The photo's own grain over `area` (CV_32FC3, to add): its sensor noise, its JPEG texture and the
// finest detail of the hair, read no further than grainReach around `area`, so that a part of the
// photo that holds that much gives what the whole photo gives.
cv::Mat grainOf(const PicturePart& photo, cv::Rect area, cv::Size photoSize) {
    const cv::Rect around = grownBy(area, grainReach, photoSize);
    const cv::Mat pixels = photo.pixels(around - photo.area.tl());
    cv::Mat smooth;
    cv::GaussianBlur(pixels, smooth, cv::Size(2 * grainReach + 1, 2 * grainReach + 1), grainBlur);
    const cv::Rect inside = area - around.tl();
    cv::Mat grain;
    cv::subtract(pixels(inside), smooth(inside), grain, cv::noArray(), CV_32F);
    return grain;
}

// The tone multiplied by the skin's light, and kept darker than the skin it lies on, with the
// photo's grain over it so that the brow does not read as pasted onto the photo: as much grain as
// the brow is light next to the skin, to the square root, as a sensor's noise grows with the light.
cv::Mat browColours(const cv::Mat& skinArea, cv::Vec3f tone, double skinLevel, const cv::Mat& grain) {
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
    cv::Mat grainShare;
    cv::sqrt(scale * toneLevel / cv::max(skin, 1.0), grainShare);
    return scale3 + grain.mul(threeChannels(grainShare));
}

// `image` is a part of the picture that starts at `origin` on the photo.
void paint(cv::Mat& image, cv::Point origin, const BrowCoverage& coverage, cv::Vec3f tone, const cv::Mat& grain,
           double skinLevel, double density) {
    const cv::Rect where = coverage.area - origin;
    cv::Mat area;
    image(where).convertTo(area, CV_32FC3);
    const cv::Mat colours = browColours(image(where), tone, skinLevel, grain);
    const cv::Mat painted = area + (colours - area).mul(threeChannels(coverage.alpha * density));
    painted.convertTo(image(where), CV_8UC3);
}

void outline(cv::Mat& image, cv::Point origin, const BrowCoverage& coverage, cv::Scalar tone, double browLength) {
    cv::Mat shape;
    cv::GaussianBlur(coverage.alpha, shape, cv::Size(), std::max(1.0, outlineSpread * browLength));
    const cv::Mat inside = shape >= outlineLevel;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(inside, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, coverage.area.tl() - origin);
    cv::drawContours(image, contours, -1, tone, outlineWidth(browLength), cv::LINE_AA);
}

bool holds(const PicturePart& part, cv::Rect area) { return (part.area & area) == area; }

}  // namespace

cv::Mat lightCopy(const cv::Mat& photo) {
    cv::Mat light;
    photo.convertTo(light, CV_8UC3, lightCopyShare, 255.0 * (1.0 - lightCopyShare));
    return light;
}

BrowSetting browSettingOf(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks) {
    return {photo.size(), ownBrowColour(photo, landmarks), skinLevelAtBrows(browless, landmarks)};
}

cv::Rect tryOnArea(const FaceLandmarks& landmarks, const BrowTemplate& brow, BrowSize size,
                   const BrowSetting& setting) {
    cv::Rect area;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const auto placed = maskPlacement(brow.mask.size(), browPlacement(landmarks, side, brow, size));
        if (placed) {
            area |= grownBy(areaOf(*placed, setting.photoSize), drawingReach(browLength(landmarks)),
                            setting.photoSize);
        }
    }
    return area;
}

bool drawTryOn(PicturePart& result, PicturePart& browLine, const PicturePart& photo, const FaceLandmarks& landmarks,
               const BrowTemplate& brow, const BrowStyle& style, const BrowSetting& setting) {
    const double length = browLength(landmarks);
    std::vector<BrowCoverage> coverages;
    std::vector<cv::Rect> reaches;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        BrowCoverage coverage = coverageOf(brow, browPlacement(landmarks, side, brow, style.size), setting.photoSize,
                                           side == BrowSide::PhotoLeft ? 1 : 2);
        if (coverage.area.empty()) {
            continue;
        }
        const cv::Rect reached = grownBy(coverage.area, drawingReach(length), setting.photoSize);
        if (!holds(result, reached) || !holds(browLine, reached) || !holds(photo, reached)) {
            return false;
        }
        coverages.push_back(std::move(coverage));
        reaches.push_back(reached);
    }
    const cv::Vec3f tone = toneFor(style.colour, setting.ownHair);
    const double density = std::clamp(style.density, 0.0, 1.0);
    const auto draw = [&](const BrowCoverage& coverage) {
        paint(result.pixels, result.area.tl(), coverage, tone, grainOf(photo, coverage.area, setting.photoSize),
              setting.skinLevel, density);
        outline(browLine.pixels, browLine.area.tl(), coverage, cv::Scalar(tone[0], tone[1], tone[2]), length);
    };
    // Brows whose reaches do not meet read and write pixels of their own: they are drawn side by
    // side. Where they meet, the second is drawn over the first.
    if (coverages.size() == 2 && (reaches[0] & reaches[1]).empty()) {
        auto first = std::async(std::launch::async, draw, std::cref(coverages[0]));
        draw(coverages[1]);
        first.get();
    } else {
        for (const BrowCoverage& coverage : coverages) {
            draw(coverage);
        }
    }
    return true;
}

TryOn renderTryOn(const cv::Mat& photo, const cv::Mat& browless, const FaceLandmarks& landmarks,
                  const BrowTemplate& brow, const BrowStyle& style) {
    const cv::Rect whole(cv::Point(0, 0), photo.size());
    PicturePart result{whole, browless.clone()};
    PicturePart browLine{whole, lightCopy(photo)};
    drawTryOn(result, browLine, {whole, photo}, landmarks, brow, style, browSettingOf(photo, browless, landmarks));
    return {result.pixels, browLine.pixels};
}

}  // namespace refserver

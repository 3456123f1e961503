#include "server/BrowRemoval.h"

#include "server/BrowHairs.h"
#include "server/SkinFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace refserver {

namespace {

// Fractions of the brow's length.
constexpr double featherWidth = 0.03;
constexpr double narrowestFeather = 2.5;  // pixels: below it an edge shows however small the face
constexpr double sourceReach = 0.55;      // how far above the brow the skin whose texture it takes may lie
constexpr double detailScale = 0.025;
constexpr double smallestDetailScale = 1.5;  // pixels
constexpr double membraneDetail = 32.0;      // pixels along the brow: the skin's light changes no faster
constexpr double darkeningTaken = 6.0;       // grey levels the fill may lie below the photo and still count
constexpr double lightenFade = 5.0;          // grey levels over which it stops counting
constexpr double lightenSmoothing = 1.0;     // pixels

// How much of the fill replaces the photo: all of it over the brow, fading to nothing a little
// beyond, and never reaching into the eye.
cv::Mat fillWeight(const BrowHairs& brow, double feather) {
    const int grow = int(std::ceil(feather));
    cv::Mat wider;
    cv::dilate(brow.hairs, wider, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * grow + 1, 2 * grow + 1)));
    cv::Mat weight;
    wider.convertTo(weight, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(weight, weight, cv::Size(), feather);
    cv::Mat clear;
    brow.eyeClear.convertTo(clear, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(clear, clear, cv::Size(), std::max(1.0, feather / 2.0));
    return weight.mul(clear);
}

cv::Mat smoothLuminance(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::transform(bgr, gray, cv::Matx13f(0.114f, 0.587f, 0.299f));
    cv::GaussianBlur(gray, gray, cv::Size(), lightenSmoothing);
    return gray;
}

// Brow hair is darker than the skin it grows on, so removing it lightens: where the fill comes out
// clearly darker than the photo (a highlight on the brow ridge, skin whose light the fill misjudges),
// the photo stays, fading over a few grey levels so that no edge appears.
void blendIn(cv::Mat& area, const cv::Mat& fill, const cv::Mat& weight) {
    cv::Mat photo;
    area.convertTo(photo, CV_32FC3);
    const cv::Mat lighter = smoothLuminance(fill) - smoothLuminance(photo);
    cv::Mat lightens;
    cv::min(cv::max((lighter + float(darkeningTaken + lightenFade)) / float(lightenFade), 0.0f), 1.0f, lightens);
    const cv::Mat share = weight.mul(lightens);
    cv::Mat share3;
    cv::merge(std::vector<cv::Mat>{share, share, share}, share3);
    const cv::Mat blended = photo + (fill - photo).mul(share3);
    blended.convertTo(area, CV_8UC3);
}

}  // namespace

cv::Mat removeBrows(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks) {
    cv::Mat result = bgrPhoto.clone();
    const double length = browLength(landmarks);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const BrowHairs brow = findBrowHairs(result, landmarks, side);
        if (brow.area.empty() || cv::countNonZero(brow.hairs) == 0) {
            continue;
        }
        cv::Mat area = result(brow.area);
        const SkinFillScales scales{std::max(smallestDetailScale, detailScale * length),
                                    std::max(narrowestFeather, featherWidth * length),
                                    std::min(1.0, membraneDetail / length), sourceReach * length};
        const cv::Mat fill =
            skinFill(area, brow.hairs, {brow.skin, brow.evenSkin, brow.shade}, -faceDown(landmarks), scales);
        blendIn(area, fill, fillWeight(brow, scales.edge));
    }
    return result;
}

}  // namespace refserver

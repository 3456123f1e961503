#include "server/BrowTone.h"

#include "server/MaskedPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

constexpr double bandCentre = 0.06;  // of the brow's length, below the landmarks
constexpr double bandThickness = 0.14;
constexpr double darkestShare = 0.25;
constexpr double ownHairShare = 0.5;  // of the black's hue taken from the user's own hair
constexpr double coolestHair = 0.6;   // limits of the hair's hue: a channel over the hair's brightness
constexpr double warmestHair = 1.5;
constexpr double wellLitSkin = 175.0;
constexpr double dimmestLight = 0.6;  // the face's own light scales the tone no further than this
constexpr double brightestLight = 1.1;
constexpr double lightDetail = 1.0;  // pixels: the light keeps the skin's fine shading

cv::Rect aroundBrows(cv::Size photoSize, const FaceLandmarks& landmarks) {
    std::vector<cv::Point2f> points(landmarks.points.begin() + 17, landmarks.points.begin() + 27);
    const int margin = int(std::lround(0.3 * browLength(landmarks)));
    const cv::Rect box = cv::boundingRect(points);
    return cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
           cv::Rect(cv::Point(0, 0), photoSize);
}

double luminanceOf(cv::Vec3f bgr) { return 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2]; }

struct BandPixels {
    std::vector<cv::Vec3b> colours;
    std::vector<unsigned char> levels;
};

BandPixels bandPixels(const cv::Mat& bgr, const FaceLandmarks& landmarks) {
    const cv::Rect area = aroundBrows(bgr.size(), landmarks);
    if (area.empty()) {
        return {};
    }
    const cv::Mat band = browLineBand(area, landmarks, bandCentre, bandThickness);
    cv::Mat gray;
    cv::cvtColor(bgr(area), gray, cv::COLOR_BGR2GRAY);
    return {pixelsUnder<cv::Vec3b>(bgr(area), band), pixelsUnder<unsigned char>(gray, band)};
}

}  // namespace

cv::Vec3f naturalTone(BrowColour colour) {
    return colour == BrowColour::Brown ? cv::Vec3f(48, 78, 122) : cv::Vec3f(34, 40, 52);
}

cv::Vec3f ownBrowColour(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks) {
    const BandPixels pixels = bandPixels(bgrPhoto, landmarks);
    if (pixels.levels.empty()) {
        return {0, 0, 0};
    }
    std::vector<unsigned char> levels = pixels.levels;
    const unsigned char cut = quantileOf(levels, darkestShare);
    cv::Vec3f sum(0, 0, 0);
    int count = 0;
    for (std::size_t i = 0; i < pixels.levels.size(); ++i) {
        if (pixels.levels[i] <= cut) {
            sum += cv::Vec3f(pixels.colours[i]);
            ++count;
        }
    }
    return sum / float(count);
}

cv::Vec3f toneFor(BrowColour colour, cv::Vec3f ownHair) {
    const cv::Vec3f tone = naturalTone(colour);
    const double hairLevel = luminanceOf(ownHair);
    if (colour != BrowColour::Black || hairLevel < 1.0) {
        return tone;
    }
    // Only the hair's hue counts, kept between a cool and a warm limit: a blue cast of the light
    // must not turn the black slate, nor red hair turn it brown.
    const double level = luminanceOf(tone);
    cv::Vec3f mixed;
    for (int channel = 0; channel < 3; ++channel) {
        const double hair = std::clamp(ownHair[channel] / hairLevel, coolestHair, warmestHair);
        mixed[channel] = float(level * ((1.0 - ownHairShare) * tone[channel] / level + ownHairShare * hair));
    }
    mixed[0] = std::min(mixed[0], tone[0]);  // never bluer than the neutral warm black
    return mixed;
}

cv::Mat skinLight(const cv::Mat& browlessArea, double skinLevel) {
    cv::Mat gray;
    cv::cvtColor(browlessArea, gray, cv::COLOR_BGR2GRAY);
    cv::Mat light;
    gray.convertTo(light, CV_32F);
    cv::GaussianBlur(light, light, cv::Size(), lightDetail);
    const double level = std::max(1.0, skinLevel);
    const double faceLight = std::clamp(level / wellLitSkin, dimmestLight, brightestLight);
    return light * (faceLight / level);
}

double skinLevelAtBrows(const cv::Mat& browless, const FaceLandmarks& landmarks) {
    std::vector<unsigned char> levels = bandPixels(browless, landmarks).levels;
    return levels.empty() ? wellLitSkin : double(quantileOf(levels, 0.5));
}

}  // namespace refserver

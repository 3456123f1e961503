#include "quality/BrowQuality.h"

#include "server/MaskedPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace browquality {

using refserver::browLength;
using refserver::browLineBand;
using refserver::BrowSide;
using refserver::FaceLandmarks;

namespace {

// Fractions of the brow's length. The landmarks run along the brow's upper half; its hairs reach
// from a little above them to well below.
constexpr double browBandCentre = 0.06;
constexpr double browBandThickness = 0.16;
constexpr double foreheadBandCentre = -0.26;
constexpr double foreheadBandThickness = 0.16;
constexpr double skinQuantile = 0.75;      // of a region's brightness: its skin, unless hair covers most of it
constexpr double skinShareOfLevel = 0.85;  // darker than this share of the skin's level is hair, not skin
constexpr double hairShareOfLevel = 0.5;   // of the brightest stretch's skin: a forehead stretch this dark is hair
constexpr double interiorMargin = 0.03;
constexpr double highPassSigma = 1.5;
constexpr double surroundingsFrom = 0.04;
constexpr double surroundingsTo = 0.12;
constexpr double eyeMargin = 0.06;
constexpr int changeThreshold = 3;  // grey levels: less is the JPEG's noise
constexpr int scoredWidth = 512;

cv::Mat luminance(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// The brightness of the skin in `region`: high in its range, so that hair or shadow over part of
// it does not count.
double skinLevelOf(const cv::Mat& gray, const cv::Mat& region) {
    std::vector<unsigned char> levels = refserver::pixelsUnder<unsigned char>(gray, region);
    return levels.empty() ? 0.0 : double(refserver::quantileOf(levels, skinQuantile));
}

// The part of `region` no darker than a share of its skin's brightness: skin, without hair or shadow.
cv::Mat brightPart(const cv::Mat& gray, const cv::Mat& region) {
    return region & (gray >= skinShareOfLevel * skinLevelOf(gray, region));
}

// One stretch of the brows' landmark lines, from `from` to `to`, moved and drawn as `browLineBand` does.
cv::Mat stretchBand(cv::Size size, const FaceLandmarks& landmarks, cv::Point2f from, cv::Point2f to, double centre,
                    double thickness) {
    const double length = browLength(landmarks);
    const cv::Point2f shift = refserver::faceDown(landmarks) * float(centre * length);
    cv::Mat band = cv::Mat::zeros(size, CV_8UC1);
    cv::line(band, from + shift, to + shift, cv::Scalar(255), std::max(1, int(std::lround(thickness * length))));
    return band;
}

cv::Mat eyes(cv::Size size, const FaceLandmarks& landmarks) {
    const int margin = std::max(1, int(std::lround(eyeMargin * browLength(landmarks))));
    cv::Mat both = cv::Mat::zeros(size, CV_8UC1);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const auto eye = refserver::eyeBelow(landmarks, side);
        std::vector<cv::Point> outline(eye.begin(), eye.end());
        cv::fillConvexPoly(both, outline, cv::Scalar(255));
    }
    cv::dilate(both, both, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * margin + 1, 2 * margin + 1)));
    return both;
}

cv::Mat dilated(const cv::Mat& mask, int radius) {
    cv::Mat grown;
    cv::dilate(mask, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1)));
    return grown;
}

double spreadIn(const cv::Mat& values, const cv::Mat& where) {
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(values, mean, deviation, where);
    return deviation[0];
}

}  // namespace

MeasureRegions measureRegions(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks) {
    const cv::Mat gray = luminance(bgrPhoto);
    MeasureRegions regions;
    regions.brows =
        browLineBand(cv::Rect(cv::Point(0, 0), bgrPhoto.size()), landmarks, browBandCentre, browBandThickness);
    regions.foreheadSkin = brightPart(gray, browLineBand(cv::Rect(cv::Point(0, 0), bgrPhoto.size()), landmarks,
                                                         foreheadBandCentre, foreheadBandThickness));
    // A lid's crease and its lashes are dark whatever a removal does: where a brow comes close to
    // the eye, its stretches stop short of them.
    const cv::Mat notEyes = ~eyes(bgrPhoto.size(), landmarks);
    std::vector<std::pair<MeasureRegions::Stretch, double>> stretches;  // with the level of their skin
    double brightest = 0;
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        const auto line = refserver::browFromHeadToTail(landmarks, side);
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const cv::Mat forehead = stretchBand(bgrPhoto.size(), landmarks, line[i], line[i + 1], foreheadBandCentre,
                                                 foreheadBandThickness);
            const double level = skinLevelOf(gray, forehead);
            brightest = std::max(brightest, level);
            const MeasureRegions::Stretch stretch{
                stretchBand(bgrPhoto.size(), landmarks, line[i], line[i + 1], browBandCentre, browBandThickness) &
                    notEyes,
                brightPart(gray, forehead)};
            stretches.emplace_back(stretch, level);
        }
    }
    // A stretch of forehead far darker than the rest lies under a fringe: nothing there is skin.
    for (const auto& [stretch, level] : stretches) {
        if (level >= hairShareOfLevel * brightest) {
            regions.stretches.push_back(stretch);
        }
    }
    return regions;
}

cv::Mat changedRegion(const cv::Mat& bgrPhoto, const cv::Mat& browless) {
    cv::Mat difference;
    cv::absdiff(bgrPhoto, browless, difference);
    std::vector<cv::Mat> channels;
    cv::split(difference, channels);
    cv::Mat largest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    cv::Mat changed = largest > changeThreshold;
    cv::morphologyEx(changed, changed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    return changed;
}

double textureKept(const cv::Mat& browless, const cv::Mat& changed, const MeasureRegions& regions,
                   const FaceLandmarks& landmarks) {
    cv::Mat gray;
    luminance(browless).convertTo(gray, CV_32F);
    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(), highPassSigma);
    const cv::Mat highPass = gray - blurred;
    cv::Mat interior;
    const int margin = std::max(1, int(std::lround(interiorMargin * browLength(landmarks))));
    cv::erode(changed, interior,
              cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * margin + 1, 2 * margin + 1)));
    interior &= regions.brows;
    const double skin = spreadIn(highPass, regions.foreheadSkin);
    if (cv::countNonZero(interior) == 0 || skin <= 0) {
        return 0;
    }
    return spreadIn(highPass, interior) / skin;
}

double seam(const cv::Mat& browless, const cv::Mat& changed, const FaceLandmarks& landmarks) {
    const cv::Mat gray = luminance(browless);
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(gray, dx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(gray, dy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::Mat magnitude;
    cv::magnitude(dx, dy, magnitude);

    cv::Mat border;
    cv::morphologyEx(changed, border, cv::MORPH_GRADIENT, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    const double length = browLength(landmarks);
    const cv::Mat near = dilated(changed, std::max(2, int(std::lround(surroundingsFrom * length))));
    const cv::Mat far = dilated(changed, std::max(3, int(std::lround(surroundingsTo * length))));
    const cv::Mat notEyes = ~eyes(browless.size(), landmarks);
    const double level = skinLevelOf(gray, far & ~near & notEyes);
    const cv::Mat skin = gray >= skinShareOfLevel * level;
    const cv::Mat borderOnSkin = border & skin & notEyes;
    const cv::Mat around = far & ~near & skin & notEyes;
    if (cv::countNonZero(borderOnSkin) == 0 || cv::countNonZero(around) == 0) {
        return 0;
    }
    const double surrounding = cv::mean(magnitude, around)[0];
    return surrounding > 0 ? cv::mean(magnitude, borderOnSkin)[0] / surrounding : 0;
}

double browDarkness(const cv::Mat& picture, const MeasureRegions& regions) {
    const cv::Mat gray = luminance(picture);
    double darkness = 0;
    double pixels = 0;
    for (const MeasureRegions::Stretch& stretch : regions.stretches) {
        const double skin = cv::mean(gray, stretch.foreheadSkin)[0];
        const int count = cv::countNonZero(stretch.brow);
        if (skin > 0 && count > 0) {
            darkness += count * (1.0 - cv::mean(gray, stretch.brow)[0] / skin);
            pixels += count;
        }
    }
    return pixels > 0 ? darkness / pixels : 0;
}

cv::Rect browCrop(cv::Size photoSize, const FaceLandmarks& landmarks) {
    std::vector<cv::Point2f> points;
    for (std::size_t i = 17; i <= 26; ++i) {
        points.push_back(landmarks[i]);
    }
    for (std::size_t i = 36; i <= 47; ++i) {
        points.push_back(landmarks[i]);
    }
    const double length = browLength(landmarks);
    const int sideMargin = int(std::lround(0.25 * length));
    const int topMargin = int(std::lround(0.35 * length));
    const int bottomMargin = int(std::lround(0.10 * length));
    const cv::Rect around = cv::boundingRect(points);
    const cv::Rect crop(around.x - sideMargin, around.y - topMargin, around.width + 2 * sideMargin,
                        around.height + topMargin + bottomMargin);
    return crop & cv::Rect(cv::Point(0, 0), photoSize);
}

NaturalImageScore::NaturalImageScore(cv::Ptr<cv::quality::QualityBRISQUE> brisque) : brisque_(std::move(brisque)) {}

std::optional<NaturalImageScore> NaturalImageScore::load(const std::string& modelFolder) {
    const std::string model = modelFolder + "/brisque_model_live.yml";
    const std::string range = modelFolder + "/brisque_range_live.yml";
    std::error_code error;
    if (!std::filesystem::is_regular_file(model, error) || !std::filesystem::is_regular_file(range, error)) {
        return std::nullopt;
    }
    try {
        return NaturalImageScore(cv::quality::QualityBRISQUE::create(model, range));
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

double NaturalImageScore::of(const cv::Mat& picture) const {
    // A picture much larger than the model's own is judged at a width it knows.
    const double scale = std::min(1.0, double(scoredWidth) / std::max(1, picture.cols));
    if (scale == 1.0) {
        return brisque_->compute(picture)[0];
    }
    cv::Mat scaled;
    cv::resize(picture, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    return brisque_->compute(scaled)[0];
}

}  // namespace browquality

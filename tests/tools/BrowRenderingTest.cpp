#include "server/BrowRemoval.h"
#include "server/BrowHairGrain.h"
#include "server/BrowPlacement.h"
#include "server/BrowRenderer.h"
#include "server/MaskedPixels.h"
#include "tools/FacePhotos.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

using namespace servertest;
using refserver::BrowColour;
using refserver::BrowSize;
using refserver::BrowStyle;

struct Rendering {
    FacePhoto face;
    cv::Mat browless;
};

// A warm, well-lit face with thick brows of its own.
const Rendering& warmFace() {
    static const Rendering rendering = [] {
        Rendering made{facePhoto("faces/Tom_Cruise_avp_2014_4.jpg"), {}};
        made.browless = refserver::removeBrows(made.face.photo, made.face.landmarks);
        return made;
    }();
    return rendering;
}

cv::Mat rendered(const Rendering& on, const BrowStyle& style, const char* templateId = "B004") {
    return refserver::renderTryOn(on.face.photo, on.browless, on.face.landmarks, *browTemplates().find(templateId),
                                  style)
        .result;
}

// The brows as drawn: the pixels that the rendering darkened clearly, and their mean colour there.
cv::Mat drawnBrows(const cv::Mat& browless, const cv::Mat& result) {
    cv::Mat before;
    cv::Mat after;
    cv::cvtColor(browless, before, cv::COLOR_BGR2GRAY);
    cv::cvtColor(result, after, cv::COLOR_BGR2GRAY);
    return (before - after) > 20;
}

double luminanceOf(const cv::Scalar& bgr) { return 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2]; }

TEST(BrowRendering, DrawsNothingAtDensityZero) {
    const Rendering& face = warmFace();
    for (const BrowColour colour : {BrowColour::Black, BrowColour::Brown}) {
        const cv::Mat result = rendered(face, {colour, 0.0, BrowSize::Large});
        EXPECT_EQ(cv::norm(result, face.browless, cv::NORM_INF), 0.0);
    }
}

class Densities : public testing::TestWithParam<BrowColour> {};

// Density is opacity: every step up darkens the brows further.
TEST_P(Densities, DarkenTheBrowsStepByStep) {
    const Rendering& face = warmFace();
    const cv::Mat brows = drawnBrows(face.browless, rendered(face, {GetParam(), 1.0, BrowSize::Medium}));
    ASSERT_GT(cv::countNonZero(brows), 200);
    double previous = luminanceOf(cv::mean(face.browless, brows));
    for (const double density : {0.25, 0.5, 0.75, 1.0}) {
        const double level = luminanceOf(cv::mean(rendered(face, {GetParam(), density, BrowSize::Medium}), brows));
        EXPECT_LT(level, previous - 3.0) << density;
        previous = level;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, Densities, testing::Values(BrowColour::Black, BrowColour::Brown));

// Black is a warm black that reads as hair on warm skin, not a slate grey; brown is lighter than
// black and clearly red-brown.
TEST(BrowRendering, DrawsAWarmBlackAndALighterRedderBrown) {
    const Rendering& face = warmFace();
    const cv::Mat black = rendered(face, {BrowColour::Black, 1.0, BrowSize::Medium});
    const cv::Mat brown = rendered(face, {BrowColour::Brown, 1.0, BrowSize::Medium});
    const cv::Mat brows = drawnBrows(face.browless, black);
    ASSERT_GT(cv::countNonZero(brows), 200);
    const cv::Scalar blackColour = cv::mean(black, brows);
    const cv::Scalar brownColour = cv::mean(brown, brows);
    EXPECT_GE(blackColour[2], blackColour[0]) << "red against blue";
    EXPECT_LT(luminanceOf(blackColour), luminanceOf(brownColour) - 10);
    EXPECT_GT(brownColour[2] - brownColour[0], blackColour[2] - blackColour[0] + 10);
}

// The drawn brow takes the light of the skin beneath it: in shade it is darker by as much as the
// skin is, where a colour pasted on would stay as it was.
TEST(BrowRendering, DarkensWithTheSkinsShade) {
    const Rendering& lit = warmFace();
    Rendering shaded = lit;
    const int middle = int(lit.face.landmarks[27].x);
    const cv::Rect shade(middle, 0, lit.browless.cols - middle, lit.browless.rows);
    shaded.face.photo = lit.face.photo.clone();
    shaded.browless = lit.browless.clone();
    shaded.face.photo(shade).convertTo(shaded.face.photo(shade), -1, 0.6);
    shaded.browless(shade).convertTo(shaded.browless(shade), -1, 0.6);

    const BrowStyle style{BrowColour::Black, 1.0, BrowSize::Medium};
    const cv::Mat inLight = rendered(lit, style);
    const cv::Mat inShade = rendered(shaded, style);
    const cv::Mat brows = drawnBrows(lit.browless, inLight);
    cv::Mat onShadedSide = cv::Mat::zeros(brows.size(), CV_8UC1);
    onShadedSide(shade).setTo(255);
    // The darkest tenth of the drawn hairs, where the brow colour covers the skin almost wholly.
    cv::Mat gray;
    cv::cvtColor(inLight, gray, cv::COLOR_BGR2GRAY);
    std::vector<unsigned char> levels = refserver::pixelsUnder<unsigned char>(gray, brows & onShadedSide);
    ASSERT_GT(levels.size(), 200u);
    const cv::Mat dense = brows & onShadedSide & (gray <= refserver::quantileOf(levels, 0.1));
    EXPECT_LT(luminanceOf(cv::mean(inShade, dense)) / luminanceOf(cv::mean(inLight, dense)), 0.7);
}

// The drawn brow carries the photo's own fine grain, as the skin around it does, without shifting
// its colour; a black brow carries less of it than a brown one, as darker hair shows less noise.
TEST(BrowRendering, CarriesThePhotosGrain) {
    const Rendering& clean = warmFace();
    Rendering grainy = clean;
    cv::Mat noise(clean.face.photo.size(), CV_16SC3);
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, 8);
    cv::Mat photo;
    clean.face.photo.convertTo(photo, CV_16SC3);
    cv::Mat noisy;
    cv::Mat(photo + noise).convertTo(noisy, CV_8UC3);
    grainy.face.photo = noisy;

    const cv::Mat brows = drawnBrows(clean.browless, rendered(clean, {BrowColour::Black, 1.0, BrowSize::Medium}));
    ASSERT_GT(cv::countNonZero(brows), 200);
    std::vector<double> grain;
    for (const BrowColour colour : {BrowColour::Black, BrowColour::Brown}) {
        const BrowStyle style{colour, 1.0, BrowSize::Medium};
        cv::Mat withGrain;
        cv::Mat without;
        rendered(grainy, style).convertTo(withGrain, CV_32FC3);
        rendered(clean, style).convertTo(without, CV_32FC3);
        cv::Scalar mean;
        cv::Scalar spread;
        cv::meanStdDev(withGrain - without, mean, spread, brows);
        EXPECT_LT(std::abs(luminanceOf(mean)), 1.0);
        grain.push_back(luminanceOf(spread));
    }
    EXPECT_GT(grain[0], 1.5);
    EXPECT_LT(grain[0], grain[1]);
}

// The share of the drawn pixels (opacity over 0.03) that are only faintly drawn (under 0.3).
double faintShare(const cv::Mat& opacity) {
    const int drawn = cv::countNonZero(opacity > 0.03);
    return drawn == 0 ? 0.0 : double(cv::countNonZero((opacity > 0.03) & (opacity < 0.3))) / drawn;
}

class Fades : public testing::TestWithParam<const char*> {};

// The template fades towards its contour, with faint stray hairs at the edge; drawn on a plain photo,
// at whatever size the face has, the brows keep that fade instead of ending in a hard outline.
TEST_P(Fades, KeepTheTemplatesFadeTowardsTheContour) {
    const FacePhoto face = facePhoto(GetParam());
    const refserver::BrowTemplate& brow = *browTemplates().find("B004");
    const cv::Mat plain(face.photo.size(), CV_8UC3, cv::Scalar(170, 170, 170));
    const cv::Mat result =
        refserver::renderTryOn(plain, plain, face.landmarks, brow, {BrowColour::Black, 1.0, BrowSize::Medium}).result;
    cv::Mat darkening;
    cv::extractChannel(result, darkening, 1);
    darkening.convertTo(darkening, CV_32F, -1.0, 170.0);
    double darkest = 0.0;
    cv::minMaxLoc(darkening, nullptr, &darkest);
    ASSERT_GT(darkest, 50.0);

    const cv::Matx23d placement = refserver::browPlacement(face.landmarks, refserver::BrowSide::PhotoRight, brow,
                                                           BrowSize::Medium);
    const double scale = std::sqrt(std::abs(placement(0, 0) * placement(1, 1) - placement(0, 1) * placement(1, 0)));
    cv::Mat shrunk;
    cv::resize(brow.mask, shrunk, cv::Size(), scale, scale, cv::INTER_AREA);
    shrunk.convertTo(shrunk, CV_32F, 1.0 / 255.0);

    const double drawnShare = faintShare(darkening / darkest);
    const double templateShare = faintShare(shrunk);
    EXPECT_GT(drawnShare, 0.8 * templateShare) << "template " << templateShare << " at scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(Faces, Fades, testing::Values("astronaut.png", "faces/Tom_Cruise_avp_2014_4.jpg"));

// How much the darkening of a drawn brow varies from one pixel to the next inside its body, as a
// share of its darkening there.
double fineSpread(const cv::Mat& darkening) {
    double darkest = 0.0;
    cv::minMaxLoc(darkening, nullptr, &darkest);
    cv::Mat shape;
    cv::GaussianBlur(darkening, shape, cv::Size(), 2.0);
    const cv::Mat body = shape > 0.5 * darkest;
    cv::Mat smooth;
    cv::GaussianBlur(darkening, smooth, cv::Size(), 1.0);
    cv::Scalar mean;
    cv::Scalar spread;
    cv::meanStdDev(darkening - smooth, mean, spread, body);
    return spread[0] / cv::mean(darkening, body)[0];
}

// The black brow that a face with `landmarks` on a plain grey photo of `size` gets: its darkening.
cv::Mat darkeningOnPlainPhoto(const refserver::FaceLandmarks& landmarks, cv::Size size) {
    const cv::Mat plain(size, CV_8UC3, cv::Scalar(170, 170, 170));
    const cv::Mat result = refserver::renderTryOn(plain, plain, landmarks, *browTemplates().find("B004"),
                                                  {BrowColour::Black, 1.0, BrowSize::Medium})
                               .result;
    cv::Mat darkening;
    cv::extractChannel(result, darkening, 1);
    darkening.convertTo(darkening, CV_32F, -1.0, 170.0);
    return darkening;
}

cv::Mat darkeningOfFaceScaled(const FacePhoto& face, double by) {
    refserver::FaceLandmarks landmarks = face.landmarks;
    for (cv::Point2f& point : landmarks.points) {
        point *= float(by);
    }
    return darkeningOnPlainPhoto(landmarks, cv::Size(int(face.photo.cols * by), int(face.photo.rows * by)));
}

class SmallBrows : public testing::TestWithParam<double> {};

// Shrunk far enough, the template's hairs would average into an even shade, a band painted on; a
// small brow keeps about the grain from pixel to pixel that the same brow shows drawn large enough
// for its strokes to show.
TEST_P(SmallBrows, KeepTheGrainOfTheirHairs) {
    const FacePhoto& face = warmFace().face;
    const double large = fineSpread(darkeningOfFaceScaled(face, 3.0));
    EXPECT_GT(fineSpread(darkeningOfFaceScaled(face, GetParam())), 0.65 * large) << "drawn large " << large;
}

INSTANTIATE_TEST_SUITE_P(FaceScales, SmallBrows, testing::Values(0.2, 0.35, 0.5, 1.0));

// How sharply a picture of a brow changes from pixel to pixel, per pixel: its gradient's strength
// over its own, both as root mean squares, which any blur lowers.
double sharpness(const cv::Mat& brow) {
    cv::Mat dx;
    cv::Mat dy;
    cv::Sobel(brow, dx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(brow, dy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    return std::sqrt(cv::sum(dx.mul(dx) + dy.mul(dy))[0] / cv::sum(brow.mul(brow))[0]);
}

class SmallBrowEdges : public testing::TestWithParam<double> {};

// Shrunk by averaging it over each pixel, the template is already as smooth as the photo can show:
// a small brow comes out as sharp as that, not blurred a second time into a softer smudge than the
// photo's own detail around it.
TEST_P(SmallBrowEdges, AreAsSharpAsTheTemplateShrunkToTheirSize) {
    const FacePhoto& face = warmFace().face;
    refserver::FaceLandmarks landmarks = face.landmarks;
    for (cv::Point2f& point : landmarks.points) {
        point *= float(GetParam());
    }
    const refserver::BrowTemplate& brow = *browTemplates().find("B004");
    const cv::Matx23d placement =
        refserver::browPlacement(landmarks, refserver::BrowSide::PhotoRight, brow, BrowSize::Medium);
    const double scale = std::sqrt(std::abs(placement(0, 0) * placement(1, 1) - placement(0, 1) * placement(1, 0)));
    cv::Mat shrunk;
    cv::resize(brow.mask, shrunk, cv::Size(), scale, scale, cv::INTER_AREA);
    shrunk.convertTo(shrunk, CV_32F, 1.0 / 255.0);
    refserver::addHairGrain(shrunk, brow.hairFlow, refserver::hairGrainAmount(scale), 2);

    const cv::Mat darkening = darkeningOfFaceScaled(face, GetParam());
    EXPECT_GT(sharpness(darkening), 0.97 * sharpness(shrunk))
        << "drawn " << sharpness(darkening) << ", template " << sharpness(shrunk) << " at scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(FaceScales, SmallBrowEdges, testing::Values(0.2, 0.35, 0.5, 1.0));

}  // namespace

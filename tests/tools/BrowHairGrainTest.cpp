#include "server/BrowHairGrain.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

using namespace refserver;

constexpr double pi = 3.14159265358979323846;

// Thin parallel strokes at `degrees` from the x axis, as a template's hairs are drawn.
cv::Mat strokesAt(double degrees, cv::Size size) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    const cv::Point2d way(std::cos(degrees * pi / 180.0), std::sin(degrees * pi / 180.0));
    const cv::Point2d across(-way.y, way.x);
    const cv::Point2d centre(size.width / 2.0, size.height / 2.0);
    const double reach = size.width + size.height;
    for (int line = -60; line <= 60; ++line) {
        const cv::Point2d middle = centre + across * (5.0 * line);
        cv::line(mask, middle - way * reach, middle + way * reach, cv::Scalar(255), 2, cv::LINE_AA);
    }
    return mask;
}

// How alike the grain is at pixels `by` apart, over the middle of the picture.
double likeness(const cv::Mat& grain, cv::Point2d by) {
    const int margin = 8;
    cv::Mat mapX(grain.rows - 2 * margin, grain.cols - 2 * margin, CV_32F);
    cv::Mat mapY(mapX.size(), CV_32F);
    for (int y = 0; y < mapX.rows; ++y) {
        for (int x = 0; x < mapX.cols; ++x) {
            mapX.at<float>(y, x) = float(x + margin + by.x);
            mapY.at<float>(y, x) = float(y + margin + by.y);
        }
    }
    cv::Mat shifted;
    cv::remap(grain, shifted, mapX, mapY, cv::INTER_LINEAR);
    const cv::Mat here = grain(cv::Rect(margin, margin, mapX.cols, mapX.rows));
    cv::Scalar meanHere;
    cv::Scalar spreadHere;
    cv::meanStdDev(here, meanHere, spreadHere);
    cv::Scalar meanThere;
    cv::Scalar spreadThere;
    cv::meanStdDev(shifted, meanThere, spreadThere);
    return cv::mean((here - meanHere[0]).mul(shifted - meanThere[0]))[0] / (spreadHere[0] * spreadThere[0]);
}

cv::Mat grainOver(double degrees, double opacity, double amount, std::uint64_t seed) {
    const cv::Size size(160, 120);
    cv::Mat grain(size, CV_32F, cv::Scalar(opacity));
    addHairGrain(grain, hairFlowOf(strokesAt(degrees, size)), amount, seed);
    return grain;
}

class HairStreaks : public testing::TestWithParam<double> {};

// Each pixel holds more hairs or fewer along a hair's way, not in flecks: the grain runs in streaks
// that follow the template's strokes, whichever way they lie.
TEST_P(HairStreaks, RunAlongTheTemplatesStrokes) {
    const double degrees = GetParam();
    const cv::Mat grain = grainOver(degrees, 0.5, 0.25, 1);
    const cv::Point2d way(std::cos(degrees * pi / 180.0), std::sin(degrees * pi / 180.0));
    const cv::Point2d across(-way.y, way.x);
    const double alongTheHairs = likeness(grain, way * 1.5);
    EXPECT_GT(alongTheHairs, 0.3);
    EXPECT_GT(alongTheHairs, likeness(grain, across * 1.5) + 0.25);
}

INSTANTIATE_TEST_SUITE_P(Angles, HairStreaks, testing::Values(0.0, 30.0, 90.0, 135.0));

// The grain spreads the opacity by the share asked, about its own mean, so the brow keeps its
// darkness; bare skin gets no hairs, and the same seed gives the same grain.
TEST(HairGrain, SpreadsTheOpacityByItsShareAndKeepsItsMean) {
    const cv::Mat grain = grainOver(10.0, 0.5, 0.25, 1);
    cv::Scalar mean;
    cv::Scalar spread;
    cv::meanStdDev(grain, mean, spread);
    EXPECT_NEAR(mean[0], 0.5, 0.01);
    EXPECT_NEAR(spread[0] / mean[0], 0.25, 0.02);

    EXPECT_EQ(cv::norm(grain, grainOver(10.0, 0.5, 0.25, 1), cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(grain, grainOver(10.0, 0.5, 0.25, 2), cv::NORM_INF), 0.1);
    EXPECT_EQ(cv::norm(grainOver(10.0, 0.0, 0.25, 1), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(grainOver(10.0, 0.5, 0.0, 1) - 0.5, cv::NORM_INF), 0.0);

    double lowest = 0;
    double highest = 0;
    cv::minMaxLoc(grainOver(10.0, 0.95, 0.25, 1), &lowest, &highest);
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 1.0);
}

struct GrainCase {
    double shrink;
    double lowest;
    double highest;
};

class GrainAmounts : public testing::TestWithParam<GrainCase> {};

// Drawn near its own size the template's strokes show as hairs and need nothing; shrunk until they
// are thinner than a pixel, they need all of the grain back.
TEST_P(GrainAmounts, GrowAsTheHairsGetThinnerThanAPixel) {
    const GrainCase& grain = GetParam();
    EXPECT_GE(hairGrainAmount(grain.shrink), grain.lowest);
    EXPECT_LE(hairGrainAmount(grain.shrink), grain.highest);
}

INSTANTIATE_TEST_SUITE_P(Shrinks, GrainAmounts,
                         testing::Values(GrainCase{1.0, 0.0, 0.0}, GrainCase{0.74, 0.0, 0.01},
                                         GrainCase{0.55, 0.05, 0.2}, GrainCase{0.3, 0.25, 0.25},
                                         GrainCase{0.05, 0.25, 0.25}));

}  // namespace

/*
 * Checks the face-search helpers. halfSizeOf halves each side with integer truncation.
 * equalisedHalfSizeGrey gives an empty image when a halved side would be zero, and gives the same
 * grey for RGBA pixels as for their BGR copy. largestFace returns the rectangle with the strictly
 * largest area, keeps the earliest one on a tie, and returns nullopt for no faces. The
 * parameterised suites carry their cases as small structs.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "FaceImages.h"
#include "makeover/FaceSearch.h"

namespace velorin {
namespace {

struct HalfSizeCase {
    cv::Size photo;
    cv::Size half;
};

class HalfSize : public testing::TestWithParam<HalfSizeCase> {};

TEST_P(HalfSize, HalvesEachSideTruncatingTowardZero) {
    EXPECT_EQ(halfSizeOf(GetParam().photo), GetParam().half);
}

// Worked cases: 1001x751 halves to 500x375 because 500.5 and 375.5 truncate. 3024x4032 halves
// exactly. 1x3 gives 0x1, a zero side.
INSTANTIATE_TEST_SUITE_P(Photos, HalfSize,
                         testing::Values(HalfSizeCase{{1001, 751}, {500, 375}}, HalfSizeCase{{1000, 750}, {500, 375}},
                                         HalfSizeCase{{3024, 4032}, {1512, 2016}}, HalfSizeCase{{1, 3}, {0, 1}}));

TEST(EqualisedHalfSizeGrey, IsEmptyWhenAHalfSideWouldBeZero) {
    // A Mat is built as rows, cols, so 9 rows by 1 column halves to width 0 and the result is
    // empty. With 2 columns it halves to cv::Size(1, 4), which is width by height.
    EXPECT_TRUE(equalisedHalfSizeGrey(cv::Mat(9, 1, CV_8UC3, cv::Scalar(1, 2, 3))).empty());
    EXPECT_EQ(equalisedHalfSizeGrey(cv::Mat(9, 2, CV_8UC3, cv::Scalar(1, 2, 3))).size(), cv::Size(1, 4));
}

TEST(EqualisedHalfSizeGrey, RGBAPixelsGiveTheGreyOfTheirBGRCopy) {
    cv::Mat noise(480, 640, CV_8UC4);
    // The seeded generator fills all four channels, alpha included, so a match with the BGR copy
    // shows that alpha has no part in the grey.
    cv::RNG(11).fill(noise, cv::RNG::UNIFORM, 0, 256);
    for (const cv::Mat& rgba : {noise, faceimages::astronautRGBA()}) {
        cv::Mat bgr;
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);

        const cv::Mat fromRGBA = equalisedHalfSizeGrey(rgba);

        ASSERT_EQ(fromRGBA.size(), halfSizeOf(rgba.size()));
        // An infinity-norm distance of 0 means every pixel of the two grey images is identical.
        EXPECT_EQ(cv::norm(fromRGBA, equalisedHalfSizeGrey(bgr), cv::NORM_INF), 0);
    }
}

struct LargestFaceCase {
    const char* name;
    std::vector<cv::Rect> faces;
    std::optional<cv::Rect> largest;
};

class LargestFace : public testing::TestWithParam<LargestFaceCase> {};

TEST_P(LargestFace, WinsOnlyWithAStrictlyLargerArea) {
    EXPECT_EQ(largestFace(GetParam().faces), GetParam().largest);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, LargestFace,
    testing::Values(LargestFaceCase{"None", {}, std::nullopt},
                    LargestFaceCase{"One", {{3, 4, 50, 50}}, cv::Rect(3, 4, 50, 50)},
                    LargestFaceCase{"LargerLater", {{0, 0, 40, 40}, {9, 9, 41, 41}, {5, 5, 40, 40}},
                                    cv::Rect(9, 9, 41, 41)},
                    LargestFaceCase{"EqualAreasFirstWins", {{90, 0, 50, 50}, {10, 0, 50, 50}, {0, 0, 25, 100}},
                                    cv::Rect(90, 0, 50, 50)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin

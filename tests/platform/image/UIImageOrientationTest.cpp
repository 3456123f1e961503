/*
 * Tests for UIImage orientation. Each pixel of a small image carries a letter, so drawnUpright's
 * turns and mirrors can be read back as strings. The image's size in points follows its
 * orientation, the stored pixels stay as they were, and the upright copy has the Up flag with the
 * same scale.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "platform/image/UIImage.h"

using platform::Size;
using platform::UIImage;
using platform::UIImageOrientation;

namespace {

// Pixels named by letters, one per pixel, kept in the red channel so that a turn or mirror shows
// as a different order of letters.
cv::Mat lettered(const std::vector<std::string>& rows) {
    // Every row must be as long as the first, since the width comes from rows.front().
    cv::Mat pixels(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()), CV_8UC4);
    for (int y = 0; y < pixels.rows; ++y) {
        for (int x = 0; x < pixels.cols; ++x) {
            pixels.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uchar>(rows[y][x]), 0, 0, 255);
        }
    }
    return pixels;
}

// Inverse of lettered: reads the red channel of each pixel back as a character.
std::vector<std::string> letters(const cv::Mat& pixels) {
    std::vector<std::string> rows;
    for (int y = 0; y < pixels.rows; ++y) {
        std::string row;
        for (int x = 0; x < pixels.cols; ++x) {
            row += static_cast<char>(pixels.at<cv::Vec4b>(y, x)[0]);
        }
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::string> kStored = {"abc",
                                          "def"};

}  // namespace

struct OrientationCase {
    const char* name;
    UIImageOrientation orientation;
    std::vector<std::string> shown;
};

class DrawnUpright : public testing::TestWithParam<OrientationCase> {};

TEST_P(DrawnUpright, TurnsAndMirrorsThePixelsAsTheyAreShown) {
    const auto image = UIImage::imageWithPixels(lettered(kStored), 1, GetParam().orientation);
    ASSERT_NE(image, nullptr);

    const auto upright = image->drawnUpright();

    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(letters(upright->pixels()), GetParam().shown);
    EXPECT_EQ(upright->size(), image->size());
    EXPECT_EQ(letters(image->pixels()), kStored);
}

// Worked example: Left turns the 3x2 stored "abc"/"def" a quarter counter-clockwise, so the right
// column "cf" becomes the top row. Right turns it clockwise, so the left column read upwards,
// "da", becomes the top row.
INSTANTIATE_TEST_SUITE_P(
    Orientations, DrawnUpright,
    testing::Values(OrientationCase{"Up", UIImageOrientation::Up, {"abc", "def"}},
                    OrientationCase{"Down", UIImageOrientation::Down, {"fed", "cba"}},
                    OrientationCase{"Left", UIImageOrientation::Left, {"cf", "be", "ad"}},
                    OrientationCase{"Right", UIImageOrientation::Right, {"da", "eb", "fc"}},
                    OrientationCase{"UpMirrored", UIImageOrientation::UpMirrored, {"cba", "fed"}},
                    OrientationCase{"DownMirrored", UIImageOrientation::DownMirrored, {"def", "abc"}},
                    OrientationCase{"LeftMirrored", UIImageOrientation::LeftMirrored, {"ad", "be", "cf"}},
                    OrientationCase{"RightMirrored", UIImageOrientation::RightMirrored, {"fc", "eb", "da"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UIImageOrientationFlag, LeftAndRightVariantsSwapTheSizeInPoints) {
    const cv::Mat pixels(40, 100, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    for (const auto orientation : {UIImageOrientation::Left, UIImageOrientation::Right,
                                   UIImageOrientation::LeftMirrored, UIImageOrientation::RightMirrored}) {
        const auto image = UIImage::imageWithPixels(pixels, 2, orientation);
        ASSERT_NE(image, nullptr);
        // 100x40 pixels at scale 2 are 50x20 points; the four Left and Right variants swap that to
        // 20x50 while pixelWidth stays 100.
        EXPECT_EQ(image->size(), (Size{20, 50})) << static_cast<int>(orientation);
        EXPECT_EQ(image->pixelWidth(), 100);
        EXPECT_EQ(image->imageOrientation(), orientation);
    }
    for (const auto orientation : {UIImageOrientation::Up, UIImageOrientation::Down,
                                   UIImageOrientation::UpMirrored, UIImageOrientation::DownMirrored}) {
        const auto image = UIImage::imageWithPixels(pixels, 2, orientation);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), (Size{50, 20})) << static_cast<int>(orientation);
    }
}

TEST(UIImageOrientationFlag, DrawnUprightKeepsTheScale) {
    const auto image = UIImage::imageWithPixels(cv::Mat(30, 60, CV_8UC4, cv::Scalar::all(9)), 3,
                                                UIImageOrientation::Right);
    ASSERT_NE(image, nullptr);

    const auto upright = image->drawnUpright();

    EXPECT_EQ(upright->scale(), 3);
    // 60x30 stored pixels turned Right become 30 wide and 60 high, which is 10x20 points at scale
    // 3.
    EXPECT_EQ(upright->pixelWidth(), 30);
    EXPECT_EQ(upright->pixelHeight(), 60);
    EXPECT_EQ(upright->size(), (Size{10, 20}));
}

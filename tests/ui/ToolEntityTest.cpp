/*
 * Tests ToolEntity's image tools on a 3 × 2 grid whose every pixel carries a distinct label.
 * fixOrientation redraws pixels as the orientation flag shows them, imgVerticalMirror swaps left
 * and right, and image turns the stored pixels by a numbered step. Reading the labels back shows
 * exactly where each source pixel landed, and that no blended pixel appears. Every result must
 * come back as Up at scale 1, and null input or an image smaller than one point gives nullptr.
 */
#include "ui/ToolEntity.h"

#include <gtest/gtest.h>

#include <vector>

#include <opencv2/core.hpp>

using platform::UIImage;
using platform::UIImageOrientation;
using platform::UIImagePtr;
using velorin::ToolEntity;

namespace {

using Grid = std::vector<std::vector<int>>;

// Each pixel is told apart by its label in every channel, alpha included.
cv::Vec4b pixelOf(int label) {
    // Label 2, for example, becomes (20, 180, 3, 253), so labels 0 to 5 give distinct values in
    // all four channels.
    return {static_cast<uchar>(label * 10), static_cast<uchar>(200 - label * 10), static_cast<uchar>(label + 1),
            static_cast<uchar>(255 - label)};
}

cv::Mat labelled(const Grid& grid) {
    cv::Mat pixels(static_cast<int>(grid.size()), static_cast<int>(grid.front().size()), CV_8UC4);
    for (int row = 0; row < pixels.rows; ++row) {
        for (int column = 0; column < pixels.cols; ++column) {
            pixels.at<cv::Vec4b>(row, column) = pixelOf(grid[row][column]);
        }
    }
    return pixels;
}

// The labels of the pixels; -1 for a pixel that is no labelled pixel.
Grid labelsOf(const UIImage& image) {
    const cv::Mat& pixels = image.pixels();
    // Every cell starts at −1, so a blended or blank pixel stays −1.
    Grid grid(pixels.rows, std::vector<int>(pixels.cols, -1));
    for (int row = 0; row < pixels.rows; ++row) {
        for (int column = 0; column < pixels.cols; ++column) {
            const cv::Vec4b pixel = pixels.at<cv::Vec4b>(row, column);
            // Channel 0 divided by 10 recovers the label, and the full four-channel match rejects
            // pixels that only happen to share channel 0.
            if (pixel[0] % 10 == 0 && pixelOf(pixel[0] / 10) == pixel) {
                grid[row][column] = pixel[0] / 10;
            }
        }
    }
    return grid;
}

// Three pixels wide, two high, as stored.
const Grid kSource{{0, 1, 2}, {3, 4, 5}};

UIImagePtr sourceImage(UIImageOrientation orientation = UIImageOrientation::Up, double scale = 1) {
    return UIImage::imageWithPixels(labelled(kSource), scale, orientation);
}

void expectUpAtScaleOne(const UIImagePtr& image) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(image->scale(), 1.0);
}

struct OrientationCase {
    UIImageOrientation orientation;
    Grid upright;
};

class FixOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(FixOrientation, DrawsThePixelsAsTheOrientationShowsThem) {
    const UIImagePtr fixed = ToolEntity::fixOrientation(sourceImage(GetParam().orientation));

    expectUpAtScaleOne(fixed);
    EXPECT_EQ(labelsOf(*fixed), GetParam().upright);
}

// Left and Right turn the 3 × 2 source into 2 × 3: Left carries the top row up the left column,
// Right carries it down the right column, and the mirrored variants also flip left and right.
INSTANTIATE_TEST_SUITE_P(
    Orientations, FixOrientation,
    testing::Values(OrientationCase{UIImageOrientation::Down, {{5, 4, 3}, {2, 1, 0}}},
                    OrientationCase{UIImageOrientation::Left, {{2, 5}, {1, 4}, {0, 3}}},
                    OrientationCase{UIImageOrientation::Right, {{3, 0}, {4, 1}, {5, 2}}},
                    OrientationCase{UIImageOrientation::UpMirrored, {{2, 1, 0}, {5, 4, 3}}},
                    OrientationCase{UIImageOrientation::DownMirrored, {{3, 4, 5}, {0, 1, 2}}},
                    OrientationCase{UIImageOrientation::LeftMirrored, {{0, 3}, {1, 4}, {2, 5}}},
                    OrientationCase{UIImageOrientation::RightMirrored, {{5, 2}, {4, 1}, {3, 0}}}));

TEST(ToolEntity, FixOrientationOfAnUprightImageReturnsThatVeryImage) {
    const UIImagePtr upright = sourceImage();

    // An Up image comes back as the same pointer, not a copy.
    EXPECT_EQ(ToolEntity::fixOrientation(upright), upright);
}

TEST(ToolEntity, VerticalMirrorSwapsLeftAndRightAndTwiceGivesTheSourceBack) {
    const UIImagePtr mirrored = ToolEntity::imgVerticalMirror(sourceImage());

    expectUpAtScaleOne(mirrored);
    EXPECT_EQ(labelsOf(*mirrored), (Grid{{2, 1, 0}, {5, 4, 3}}));
    // Mirroring twice restores the source, so the swap loses no pixels.
    EXPECT_EQ(labelsOf(*ToolEntity::imgVerticalMirror(mirrored)), kSource);
}

struct RotationCase {
    std::int64_t value;
    Grid turned;
};

class ImageRotation : public testing::TestWithParam<RotationCase> {};

TEST_P(ImageRotation, TurnsTheStoredPixelsAsTheValueSays) {
    const UIImagePtr source = sourceImage();

    const UIImagePtr turned = ToolEntity::image(source, GetParam().value);

    expectUpAtScaleOne(turned);
    // Even when the pixels are unchanged, the result is a new image.
    EXPECT_NE(turned, source);
    EXPECT_EQ(labelsOf(*turned), GetParam().turned);
}

INSTANTIATE_TEST_SUITE_P(Values, ImageRotation,
                         testing::Values(RotationCase{1, {{5, 4, 3}, {2, 1, 0}}},
                                         RotationCase{2, {{2, 5}, {1, 4}, {0, 3}}},
                                         RotationCase{3, {{3, 0}, {4, 1}, {5, 2}}},
                                         RotationCase{0, kSource}, RotationCase{4, kSource},
                                         RotationCase{7, kSource}, RotationCase{-1, kSource},
                                         RotationCase{99, kSource}));

TEST(ToolEntity, RotationDrawsTheStoredPixelsWhateverTheOrientationFlag) {
    const UIImagePtr flagged = sourceImage(UIImageOrientation::Down);

    // Value 0 shows the stored pixels despite the Down flag, so rotation ignores orientation.
    EXPECT_EQ(labelsOf(*ToolEntity::image(flagged, 0)), kSource);
    EXPECT_EQ(labelsOf(*ToolEntity::image(flagged, 1)), (Grid{{5, 4, 3}, {2, 1, 0}}));
}

TEST(ToolEntity, ImageOfScaleTwoComesBackWithHalfThePixelsEachWay) {
    // 4 × 2 pixels at scale 2 are 2 × 1 points: the left two pixel columns have one colour and the
    // right two another.
    cv::Mat pixels(2, 4, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    pixels(cv::Rect(2, 0, 2, 2)).setTo(cv::Scalar(0, 0, 255, 255));
    const UIImagePtr retina = UIImage::imageWithPixels(pixels, 2);

    const UIImagePtr mirrored = ToolEntity::imgVerticalMirror(retina);
    const UIImagePtr turned = ToolEntity::image(retina, 2);

    expectUpAtScaleOne(mirrored);
    // The result has one pixel per point, so 2 × 1 pixels, with the right half's colour now first.
    ASSERT_EQ(mirrored->pixels().size(), cv::Size(2, 1));
    EXPECT_EQ(mirrored->pixels().at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 255, 255));
    EXPECT_EQ(mirrored->pixels().at<cv::Vec4b>(0, 1), cv::Vec4b(255, 0, 0, 255));
    expectUpAtScaleOne(turned);
    // Value 2 turns the 2 × 1 points into 1 × 2, with the right half's colour on top.
    ASSERT_EQ(turned->pixels().size(), cv::Size(1, 2));
    EXPECT_EQ(turned->pixels().at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 255, 255));
    EXPECT_EQ(turned->pixels().at<cv::Vec4b>(1, 0), cv::Vec4b(255, 0, 0, 255));
}

TEST(ToolEntity, NoImageComesBackWithoutACanvas) {
    // One pixel at scale 2 is half a point each way, too small for a canvas.
    const UIImagePtr belowOnePoint = UIImage::imageWithPixels(labelled({{0}}), 2, UIImageOrientation::Down);

    EXPECT_EQ(ToolEntity::fixOrientation(nullptr), nullptr);
    EXPECT_EQ(ToolEntity::imgVerticalMirror(nullptr), nullptr);
    EXPECT_EQ(ToolEntity::image(nullptr, 1), nullptr);
    EXPECT_EQ(ToolEntity::fixOrientation(belowOnePoint), nullptr);
    EXPECT_EQ(ToolEntity::imgVerticalMirror(belowOnePoint), nullptr);
    EXPECT_EQ(ToolEntity::image(belowOnePoint, 2), nullptr);
}

}  // namespace

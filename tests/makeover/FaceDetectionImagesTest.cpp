/*
 * Tests FaceDetection's two conversions between a platform UIImage and an OpenCV matrix.
 * CreateIplImageFromUIImage is checked for BGR channel order and for premultiplying colours by
 * alpha, including at edge pixels. It is also checked for taking its output size from the image's
 * size in points, and for stretching the stored pixels to that size without applying the
 * orientation flag. UIImageFromIplImage is checked for copying three-channel pixels into an
 * opaque, upright image and for returning null on any other matrix.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "makeover/FaceDetection.h"

namespace velorin {
namespace {

using platform::UIImage;
using platform::UIImageOrientation;

// Worked example: the opaque pixel (200,100,50) comes out as BGR (50,100,200). At alpha 128 each
// channel becomes c×128/255 rounded, so 200→100, 100→50 and 50→25, giving (25,50,100).
TEST(CreateIplImageFromUIImage, GivesBGRWithColoursPremultipliedByAlpha) {
    cv::Mat rgba(1, 2, CV_8UC4);
    rgba.at<cv::Vec4b>(0, 0) = {200, 100, 50, 255};
    rgba.at<cv::Vec4b>(0, 1) = {200, 100, 50, 128};

    const cv::Mat bgr = FaceDetection().CreateIplImageFromUIImage(*UIImage::imageWithPixels(rgba));

    ASSERT_EQ(bgr.type(), CV_8UC3);
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0), cv::Vec3b(50, 100, 200));
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 1), cv::Vec3b(25, 50, 100));
}

class CreateIplImageTranslucentPixel : public testing::TestWithParam<cv::Point> {};

TEST_P(CreateIplImageTranslucentPixel, IsPremultipliedWhereverItLies) {
    // The parameters are (x, y) points: the top-left corner, the last column halfway down, and the
    // bottom-right corner. A mix-up of rows and columns, or an off-by-one at an edge, would miss
    // the translucent pixel.
    cv::Mat rgba(1200, 901, CV_8UC4, cv::Scalar(200, 100, 50, 255));
    rgba.at<cv::Vec4b>(GetParam()) = {200, 100, 50, 128};

    const cv::Mat bgr = FaceDetection().CreateIplImageFromUIImage(*UIImage::imageWithPixels(rgba));

    ASSERT_EQ(bgr.size(), rgba.size());
    EXPECT_EQ(bgr.at<cv::Vec3b>(GetParam()), cv::Vec3b(25, 50, 100));
    // Here at() takes (row, column). This is an opaque interior pixel that must only be reordered,
    // not darkened.
    EXPECT_EQ(bgr.at<cv::Vec3b>(600, 450), cv::Vec3b(50, 100, 200));
}

INSTANTIATE_TEST_SUITE_P(Places, CreateIplImageTranslucentPixel,
                         testing::Values(cv::Point(0, 0), cv::Point(900, 599), cv::Point(900, 1199)));

// pixels is the stored width and height; scale and orientation go to the UIImage; expected is the
// size of the resulting matrix.
struct DrawnSizeCase {
    const char* name;
    cv::Size pixels;
    double scale;
    UIImageOrientation orientation;
    cv::Size expected;
};

class CreateIplImageSize : public testing::TestWithParam<DrawnSizeCase> {};

// The expected size is the pixel size divided by the scale and truncated, with width and height
// swapped for Left and Right.
TEST_P(CreateIplImageSize, IsTheSizeInPointsTruncated) {
    const DrawnSizeCase& c = GetParam();
    const auto image = UIImage::imageWithPixels(cv::Mat(c.pixels, CV_8UC4, cv::Scalar(1, 2, 3, 255)), c.scale,
                                                c.orientation);

    const cv::Mat bgr = FaceDetection().CreateIplImageFromUIImage(*image);

    EXPECT_EQ(bgr.size(), c.expected);
    if (!bgr.empty()) {
        // A plain RGBA (1,2,3,255) fill must come out as BGR (3,2,1) in every pixel after scaling;
        // NORM_INF 0 means no pixel differs.
        EXPECT_EQ(cv::norm(bgr, cv::Mat(bgr.size(), CV_8UC3, cv::Scalar(3, 2, 1)), cv::NORM_INF), 0) << "a plain colour stays plain when scaled";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, CreateIplImageSize,
    testing::Values(DrawnSizeCase{"Plain", {640, 480}, 1, UIImageOrientation::Up, {640, 480}},
                    DrawnSizeCase{"DoubleScale", {640, 480}, 2, UIImageOrientation::Up, {320, 240}},
                    DrawnSizeCase{"FractionalPoints", {5, 7}, 2, UIImageOrientation::Up, {2, 3}},
                    DrawnSizeCase{"FlaggedRight", {640, 480}, 1, UIImageOrientation::Right, {480, 640}},
                    DrawnSizeCase{"FlaggedLeftAtTripleScale", {30, 60}, 3, UIImageOrientation::Left, {20, 10}},
                    DrawnSizeCase{"UnderOnePoint", {1, 8}, 2, UIImageOrientation::Up, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateIplImageFromUIImage, ScalesTheStoredPixelsWithoutTurningThem) {
    // Stored two wide and four high: the upper half red, the lower half blue.
    cv::Mat stored(4, 2, CV_8UC4, cv::Scalar(255, 0, 0, 255));
    // Rect(0, 2, 2, 2) covers rows 2 and 3, the lower half.
    stored(cv::Rect(0, 2, 2, 2)).setTo(cv::Scalar(0, 0, 255, 255));

    const cv::Mat bgr =
        FaceDetection().CreateIplImageFromUIImage(*UIImage::imageWithPixels(stored, 1, UIImageOrientation::Right));

    // Shown turned, the picture would be red on one side and blue on the other.
    ASSERT_EQ(bgr.size(), cv::Size(4, 2));
    // The Right flag swaps the size to 4 by 2, but the stored rows are only stretched. The red
    // upper half fills row 0 as BGR (0,0,255), and the blue lower half fills row 1 as (255,0,0).
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(bgr.at<cv::Vec3b>(0, column), cv::Vec3b(0, 0, 255)) << column;
        EXPECT_EQ(bgr.at<cv::Vec3b>(1, column), cv::Vec3b(255, 0, 0)) << column;
    }
}

TEST(UIImageFromIplImage, CopiesRGBPixelsIntoAnOpaqueImage) {
    cv::Mat rgb(2, 3, CV_8UC3, cv::Scalar(10, 20, 30));

    const platform::UIImagePtr image = FaceDetection().UIImageFromIplImage(rgb);
    // Clearing the source after the call shows that the image holds its own copy of the pixels.
    rgb.setTo(cv::Scalar(0, 0, 0));

    ASSERT_NE(image, nullptr);
    // platform::Size is width then height, so 3 by 2 for a matrix of 2 rows and 3 columns.
    EXPECT_EQ(image->size(), (platform::Size{3, 2}));
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
    // Channels keep their given order, and alpha is set to 255.
    EXPECT_EQ(image->pixels().at<cv::Vec4b>(1, 2), cv::Vec4b(10, 20, 30, 255));
}

TEST(UIImageFromIplImage, RefusesOtherPixelTypes) {
    // Both a single-channel matrix and an empty one give null.
    EXPECT_EQ(FaceDetection().UIImageFromIplImage(cv::Mat(2, 2, CV_8UC1, cv::Scalar(5))), nullptr);
    EXPECT_EQ(FaceDetection().UIImageFromIplImage(cv::Mat()), nullptr);
}

}  // namespace
}  // namespace velorin

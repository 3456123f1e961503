/*
 * Checks bgrPictureOf, which turns a V4L2 camera buffer into an 8-bit three-channel BGR picture.
 * The buffer is described by a pixel format, a picture size and a row stride in bytes. For a
 * buffer it cannot use, the function returns nothing. YUYV is unpacked row by row past each row's
 * padding, while motion JPEG is decoded with the stride left at 0.
 */
#include "platform/camera/V4l2Pictures.h"

#include <linux/videodev2.h>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "support/ImageFixtures.h"

using platform::Bytes;
using platform::V4l2PictureLayout;

namespace {

// Each channel may differ by at most 8, which leaves room for rounding in the colour conversion.
// For example, (250, 255, 3) counts as near (255, 255, 0).
bool isNearBGR(cv::Vec3b actual, cv::Vec3b expected) {
    return cv::norm(cv::Vec3i(actual) - cv::Vec3i(expected), cv::NORM_INF) <= 8;
}

// Two rows of four pixels, white on the left and red on the right, in rows of 12 bytes (4 of them
// padding). YUYV keeps one Y per pixel and a U and a V per pair of pixels, in video range.
Bytes whiteAndRedYuyv() {
    return {235, 128, 235, 128, 81, 90, 81, 240, 0, 0, 0, 0,
            235, 128, 235, 128, 81, 90, 81, 240, 0, 0, 0, 0};
}

// Keeps the first size bytes, making a buffer that is too short.
Bytes cutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST(V4l2Pictures, YuyvRowsWithPaddingBecomeBGR) {
    const Bytes yuyv = whiteAndRedYuyv();

    // A stride of 12 tells the converter to skip the 4 padding bytes at the end of each row.
    const auto picture = platform::bgrPictureOf({V4L2_PIX_FMT_YUYV, {4, 2}, 12}, yuyv);

    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->type(), CV_8UC3);
    ASSERT_EQ(picture->size(), cv::Size(4, 2));
    // The at call takes the row first, so (1, 0) is the second row's first pixel, which is read
    // from past the first row's padding.
    EXPECT_TRUE(isNearBGR(picture->at<cv::Vec3b>(1, 0), {255, 255, 255})) << picture->at<cv::Vec3b>(1, 0);
    // Column 3 is the rightmost pixel, and red in BGR order is (0, 0, 255).
    EXPECT_TRUE(isNearBGR(picture->at<cv::Vec3b>(1, 3), {0, 0, 255})) << picture->at<cv::Vec3b>(1, 3);
}

TEST(V4l2Pictures, MotionJpegBecomesBGR) {
    const Bytes jpeg = imagefixtures::jpegBytes(
        imagefixtures::leftAndRightRGBA(32, 16, imagefixtures::kGreen, imagefixtures::kBlue));

    const auto picture = platform::bgrPictureOf({V4L2_PIX_FMT_MJPEG, {32, 16}, 0}, jpeg);

    ASSERT_TRUE(picture);
    // Columns 2 and 29 of 32 are kept clear of where the two colours meet, where JPEG compression
    // mixes them.
    EXPECT_TRUE(isNearBGR(picture->at<cv::Vec3b>(8, 2), {0, 255, 0})) << picture->at<cv::Vec3b>(8, 2);
    EXPECT_TRUE(isNearBGR(picture->at<cv::Vec3b>(8, 29), {255, 0, 0})) << picture->at<cv::Vec3b>(8, 29);
}

struct UnusablePictureCase {
    const char* name;
    V4l2PictureLayout layout;
    Bytes bytes;
};

class UnusableV4l2Picture : public testing::TestWithParam<UnusablePictureCase> {};

TEST_P(UnusableV4l2Picture, IsSkipped) {
    EXPECT_FALSE(platform::bgrPictureOf(GetParam().layout, GetParam().bytes).has_value());
}

// The cut-short buffer keeps 20 bytes, which is the first 12-byte row plus the second row's 8
// pixel bytes without its padding, so every row must have its full stride. A 6-byte stride is
// shorter than the 8 bytes that four YUYV pixels take. Four bytes are too few to decode as a JPEG.
// NV12 is not handled, whatever the bytes. Each instance is named by its label.
INSTANTIATE_TEST_SUITE_P(
    Pictures, UnusableV4l2Picture,
    testing::Values(
        UnusablePictureCase{"YuyvCutShort", {V4L2_PIX_FMT_YUYV, {4, 2}, 12}, cutTo(whiteAndRedYuyv(), 20)},
        UnusablePictureCase{"YuyvRowsNarrowerThanThePicture", {V4L2_PIX_FMT_YUYV, {4, 2}, 6}, whiteAndRedYuyv()},
        UnusablePictureCase{"MotionJpegThatIsNoJpeg", {V4L2_PIX_FMT_MJPEG, {4, 2}, 0}, Bytes{0xFF, 0xD8, 0x00, 0x01}},
        UnusablePictureCase{"OtherFormat", {V4L2_PIX_FMT_NV12, {4, 2}, 4}, whiteAndRedYuyv()}),
    [](const auto& info) { return std::string(info.param.name); });

/*
 * Tests the JPEG codec. encodeJpeg must produce the same bytes as cv::imencode at each quality
 * from BGR or RGBA input, and must refuse a mismatched pixel order, a quality above 100 or an
 * empty image. decodeJpegRGBA must shrink the picture by a reduction factor, rounding up, and must
 * turn CMYK JPEGs into the RGB colours their inks print.
 */
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include "support/ImageFixtures.h"
#include "platform/image/JpegCodec.h"

using imagefixtures::isNear;
using platform::Bytes;
using platform::PixelOrder;

namespace {

// Noise over a gradient: detail for the encoder at every quality.
cv::Mat photoLikeBGR() {
    // Blue rises with x and green with twice y across 160 x 96, with red fixed at 128; the largest
    // green, 95 * 2 = 190, stays within a byte.
    cv::Mat gradient(96, 160, CV_8UC3);
    for (int y = 0; y < gradient.rows; ++y) {
        for (int x = 0; x < gradient.cols; ++x) {
            gradient.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x), static_cast<uchar>(y * 2), 128);
        }
    }
    cv::Mat noise;
    cv::cvtColor(imagefixtures::noiseRGBA(160, 96), noise, cv::COLOR_RGBA2BGR);
    cv::Mat photo;
    // Weights of 0.8 for the gradient and 0.2 for the noise.
    cv::addWeighted(gradient, 0.8, noise, 0.2, 0, photo);
    return photo;
}

}  // namespace

class JpegEncoding : public testing::TestWithParam<int> {};

// The upload keeps the first quality whose file fits: the same bytes keep the same choice.
TEST_P(JpegEncoding, WritesTheBytesOfLibjpegsDefaultEncoderFromEitherOrder) {
    const cv::Mat bgr = photoLikeBGR();
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    Bytes expected;
    // The reference bytes come from cv::imencode given the BGR mat at the same quality.
    ASSERT_TRUE(cv::imencode(".jpg", bgr, expected, {cv::IMWRITE_JPEG_QUALITY, GetParam()}));

    EXPECT_EQ(platform::encodeJpeg(bgr, PixelOrder::BGR, GetParam()), expected);
    // The RGBA copy holds the same colours with opaque alpha, so it must encode to identical
    // bytes.
    EXPECT_EQ(platform::encodeJpeg(rgba, PixelOrder::RGBA, GetParam()), expected);
}

INSTANTIATE_TEST_SUITE_P(Qualities, JpegEncoding, testing::Values(0, 10, 50, 75, 90, 95, 96, 100));

TEST(JpegEncoding, RefusesPixelsOfAnotherOrderAndQualitiesOutOfItsScale) {
    const cv::Mat bgr = photoLikeBGR();
    // A three-channel mat declared as RGBA gives no bytes.
    EXPECT_FALSE(platform::encodeJpeg(bgr, PixelOrder::RGBA, 90).has_value());
    EXPECT_FALSE(platform::encodeJpeg(bgr, PixelOrder::BGR, 101).has_value());
    // An empty mat gives no bytes either.
    EXPECT_FALSE(platform::encodeJpeg(cv::Mat(), PixelOrder::BGR, 90).has_value());
}

struct ReductionCase {
    int reduction;
    cv::Size size;
};

class ReducedJpegDecoding : public testing::TestWithParam<ReductionCase> {};

TEST_P(ReducedJpegDecoding, DividesTheSizeRoundingUpAndKeepsTheColours) {
    const Bytes jpeg = imagefixtures::jpegBytes(imagefixtures::leftAndRightRGBA(100, 60, imagefixtures::kGreen,
                                                                                imagefixtures::kBlue));

    // Reduction 8 on 100 x 60 gives 13 x 8, since 100 / 8 = 12.5 and 60 / 8 = 7.5 both round up.
    const cv::Mat pixels = platform::decodeJpegRGBA(jpeg, GetParam().reduction);

    ASSERT_EQ(pixels.size(), GetParam().size);
    // Sampled near opposite corners, well away from the middle where green meets blue.
    EXPECT_TRUE(isNear(pixels.at<cv::Vec4b>(1, 1), imagefixtures::kGreen)) << pixels.at<cv::Vec4b>(1, 1);
    EXPECT_TRUE(isNear(pixels.at<cv::Vec4b>(pixels.rows - 2, pixels.cols - 2), imagefixtures::kBlue));
}

INSTANTIATE_TEST_SUITE_P(Reductions, ReducedJpegDecoding,
                         testing::Values(ReductionCase{1, {100, 60}}, ReductionCase{2, {50, 30}},
                                         ReductionCase{4, {25, 15}}, ReductionCase{8, {13, 8}}));

// Print shops write CMYK JPEGs, with Adobe's inverted inks: 255 is no ink.
TEST(JpegDecoding, CmykInksReadAsTheColoursTheyPrint) {
    cv::Mat inks(16, 32, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    // Left half has no ink at all; right half has full ink on the first channel only, which prints
    // cyan.
    inks(cv::Rect(16, 0, 16, 16)).setTo(cv::Scalar(0, 255, 255, 255));
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // 4:4:4 sampling at quality 95 with the accurate DCT keeps the two flat halves close to their
    // exact colours.
    ASSERT_EQ(tjCompress2(compressor, inks.data, inks.cols, static_cast<int>(inks.step), inks.rows, TJPF_CMYK, &jpeg,
                          &size, TJSAMP_444, 95, TJFLAG_ACCURATEDCT),
              0);
    const Bytes bytes(jpeg, jpeg + size);
    // The buffer tjCompress2 allocated is released with tjFree once it has been copied into bytes.
    tjFree(jpeg);
    tjDestroy(compressor);

    const cv::Mat pixels = platform::decodeJpegRGBA(bytes);

    ASSERT_EQ(pixels.size(), cv::Size(32, 16));
    EXPECT_TRUE(isNear(pixels.at<cv::Vec4b>(8, 4), cv::Vec4b(255, 255, 255, 255))) << pixels.at<cv::Vec4b>(8, 4);
    // Cyan: red near 0, green and blue full; isNear allows the small difference compression
    // leaves.
    EXPECT_TRUE(isNear(pixels.at<cv::Vec4b>(8, 28), cv::Vec4b(1, 255, 255, 255))) << pixels.at<cv::Vec4b>(8, 28);
}

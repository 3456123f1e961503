/*
 * Tests for UIImageJPEGRepresentation and UIImagePNGRepresentation. Both write the image drawn
 * upright. JPEG drops alpha, and its quality is clamped to 0 to 1, with lower quality never giving
 * more bytes. PNG round-trips every pixel exactly. Results are checked by decoding the bytes again
 * with imageWithData.
 */
#include <optional>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "support/ImageFixtures.h"
#include "platform/image/UIImage.h"

using namespace imagefixtures;
using platform::Bytes;
using platform::Size;
using platform::UIImage;
using platform::UIImageOrientation;

namespace {

std::size_t jpegSize(const UIImage& image, double quality) {
    const std::optional<Bytes> jpeg = platform::UIImageJPEGRepresentation(image, quality);
    // A failed encoding is recorded here, but 0 is returned so the caller's comparisons still run.
    EXPECT_TRUE(jpeg.has_value()) << quality;
    return jpeg ? jpeg->size() : 0;
}

}  // namespace

TEST(UIImageJPEGRepresentation, LowerQualityNeverGivesMoreBytes) {
    // Noise compresses poorly, so each step down in quality shows a clear drop in size.
    const auto noise = UIImage::imageWithPixels(noiseRGBA(128, 128));
    ASSERT_NE(noise, nullptr);

    const std::size_t best = jpegSize(*noise, 1.0);
    const std::size_t good = jpegSize(*noise, 0.7);
    const std::size_t poor = jpegSize(*noise, 0.3);
    const std::size_t worst = jpegSize(*noise, 0.0);

    EXPECT_GT(best, good);
    EXPECT_GT(good, poor);
    // The two lowest settings may give the same size, but even quality 0 must produce bytes.
    EXPECT_GE(poor, worst);
    EXPECT_GT(worst, 0u);
}

struct ClampCase {
    double outOfRange;
    double limit;
};

class JPEGQualityOutOfRange : public testing::TestWithParam<ClampCase> {};

TEST_P(JPEGQualityOutOfRange, EncodesAsTheNearestLimit) {
    const auto noise = UIImage::imageWithPixels(noiseRGBA(64, 64));
    ASSERT_NE(noise, nullptr);

    // The bytes must be identical, which means an out-of-range quality is clamped before encoding.
    EXPECT_EQ(platform::UIImageJPEGRepresentation(*noise, GetParam().outOfRange),
              platform::UIImageJPEGRepresentation(*noise, GetParam().limit));
}

INSTANTIATE_TEST_SUITE_P(Qualities, JPEGQualityOutOfRange,
                         testing::Values(ClampCase{1.5, 1.0}, ClampCase{100.0, 1.0}, ClampCase{-0.5, 0.0},
                                         ClampCase{-20.0, 0.0}));

TEST(UIImageJPEGRepresentation, DropsAlphaAndKeepsTheColours) {
    const auto image = UIImage::imageWithPixels(leftAndRightRGBA(32, 16, cv::Vec4b(255, 0, 0, 30), kBlue));
    ASSERT_NE(image, nullptr);

    const std::optional<Bytes> jpeg = platform::UIImageJPEGRepresentation(*image, 0.9);
    ASSERT_TRUE(jpeg.has_value());
    const auto decoded = UIImage::imageWithData(*jpeg);

    ASSERT_NE(decoded, nullptr);
    // The left half was red with alpha 30 and must come back as opaque red, so alpha is dropped
    // without darkening the colour.
    EXPECT_TRUE(isNear(decoded->pixels().at<cv::Vec4b>(8, 2), kRed)) << decoded->pixels().at<cv::Vec4b>(8, 2);
    EXPECT_TRUE(isNear(decoded->pixels().at<cv::Vec4b>(8, 29), kBlue)) << decoded->pixels().at<cv::Vec4b>(8, 29);
}

TEST(UIImageJPEGRepresentation, WritesTheImageDrawnUpright) {
    const auto turned = UIImage::imageWithPixels(leftAndRightRGBA(64, 32, kGreen, kBlue), 1, UIImageOrientation::Right);
    ASSERT_NE(turned, nullptr);

    const std::optional<Bytes> jpeg = platform::UIImageJPEGRepresentation(*turned, 0.9);
    ASSERT_TRUE(jpeg.has_value());
    const auto decoded = UIImage::imageWithData(*jpeg);

    ASSERT_NE(decoded, nullptr);
    // Turning 64x32 a quarter clockwise gives 32x64, and the green left half ends up on top, which
    // the samples at rows 2 and 61 check.
    EXPECT_EQ(decoded->size(), (Size{32, 64}));
    EXPECT_TRUE(isNear(decoded->pixels().at<cv::Vec4b>(2, 16), kGreen)) << decoded->pixels().at<cv::Vec4b>(2, 16);
    EXPECT_TRUE(isNear(decoded->pixels().at<cv::Vec4b>(61, 16), kBlue)) << decoded->pixels().at<cv::Vec4b>(61, 16);
}

TEST(UIImagePNGRepresentation, RoundTripsEveryPixelWithItsAlpha) {
    const cv::Mat pixels = noiseRGBA(17, 9);
    const auto image = UIImage::imageWithPixels(pixels);
    ASSERT_NE(image, nullptr);

    const std::optional<Bytes> png = platform::UIImagePNGRepresentation(*image);
    ASSERT_TRUE(png.has_value());
    const auto decoded = UIImage::imageWithData(*png);

    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(cv::norm(decoded->pixels(), pixels, cv::NORM_INF), 0);
}

TEST(UIImagePNGRepresentation, WritesTheImageDrawnUpright) {
    cv::Mat pixels(1, 2, CV_8UC4);
    pixels.at<cv::Vec4b>(0, 0) = cv::Vec4b(1, 2, 3, 4);
    pixels.at<cv::Vec4b>(0, 1) = cv::Vec4b(5, 6, 7, 8);
    const auto turned = UIImage::imageWithPixels(pixels, 1, UIImageOrientation::Right);
    ASSERT_NE(turned, nullptr);

    const std::optional<Bytes> png = platform::UIImagePNGRepresentation(*turned);
    ASSERT_TRUE(png.has_value());
    const auto decoded = UIImage::imageWithData(*png);

    ASSERT_NE(decoded, nullptr);
    // The 2x1 pair turned Right becomes one pixel wide and two high, with the first stored pixel
    // on top.
    ASSERT_EQ(decoded->size(), (Size{1, 2}));
    EXPECT_EQ(decoded->pixels().at<cv::Vec4b>(0, 0), cv::Vec4b(1, 2, 3, 4));
    EXPECT_EQ(decoded->pixels().at<cv::Vec4b>(1, 0), cv::Vec4b(5, 6, 7, 8));
}

/*
 * Tests for UIImage::imageWithData. Every input must decode to 8-bit RGBA in red-green-blue-alpha
 * order with the right pixel size, point size, scale and an Up orientation. Inputs come from PNG,
 * JPEG and WebP bytes made by the fixtures or by OpenCV. Bytes that can't be decoded, or that
 * declare too many pixels, must give a null image without throwing. JPEGs carrying an Exif
 * orientation must come out already turned upright.
 */
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/ImageFixtures.h"
#include "platform/image/UIImage.h"

using namespace imagefixtures;
using platform::Bytes;
using platform::Size;
using platform::UIImage;
using platform::UIImageOrientation;

namespace {

// Takes x before y, the reverse of OpenCV's row-then-column at().
cv::Vec4b pixelAt(const UIImage& image, int x, int y) {
    return image.pixels().at<cv::Vec4b>(y, x);
}

}  // namespace

TEST(UIImageDecoding, PureRedPNGReadsAsOpaqueRedInRGBAOrder) {
    const auto image = UIImage::imageWithData(pngBytes(solidRGBA(6, 4, kRed)));

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels().type(), CV_8UC4);
    EXPECT_EQ(image->pixelWidth(), 6);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_EQ(image->size(), (Size{6, 4}));
    // With no scale given, one pixel is one point.
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(pixelAt(*image, 0, 0), kRed);
    EXPECT_EQ(pixelAt(*image, 5, 3), kRed);
}

TEST(UIImageDecoding, PNGKeepsItsAlphaAndPixelPlaces) {
    cv::Mat pixels = solidRGBA(4, 3, cv::Vec4b(10, 20, 30, 40));
    pixels.at<cv::Vec4b>(2, 3) = cv::Vec4b(200, 100, 50, 0);

    const auto image = UIImage::imageWithData(pngBytes(pixels));

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelAt(*image, 0, 0), cv::Vec4b(10, 20, 30, 40));
    EXPECT_EQ(pixelAt(*image, 3, 2), cv::Vec4b(200, 100, 50, 0));
}

TEST(UIImageDecoding, JPEGReadsItsColoursOpaqueInRGBAOrder) {
    const auto image = UIImage::imageWithData(jpegBytes(leftAndRightRGBA(64, 32, kGreen, kBlue)));

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (Size{64, 32}));
    // JPEG is lossy, so colours are checked with isNear; alpha is checked exactly because JPEG has
    // no alpha and the decoder must fill in 255.
    EXPECT_TRUE(isNear(pixelAt(*image, 4, 4), kGreen)) << pixelAt(*image, 4, 4);
    EXPECT_TRUE(isNear(pixelAt(*image, 60, 28), kBlue)) << pixelAt(*image, 60, 28);
    EXPECT_EQ(pixelAt(*image, 60, 28)[3], 255);
}

TEST(UIImageDecoding, ScaleDividesThePixelSizeIntoPoints) {
    const Bytes png = pngBytes(solidRGBA(60, 30, kRed));

    const auto doubled = UIImage::imageWithData(png, 2);
    const auto tripled = UIImage::imageWithData(png, 3);

    ASSERT_NE(doubled, nullptr);
    ASSERT_NE(tripled, nullptr);
    // Points are pixels divided by scale: 60x30 is 30x15 at scale 2 and 20x10 at scale 3, while
    // pixelWidth stays 60.
    EXPECT_EQ(doubled->size(), (Size{30, 15}));
    EXPECT_EQ(tripled->size(), (Size{20, 10}));
    EXPECT_EQ(tripled->pixelWidth(), 60);
}

TEST(UIImageDecoding, ScaleThatIsNotPositiveCountsAsOne) {
    const Bytes png = pngBytes(solidRGBA(8, 4, kRed));

    for (const double scale : {0.0, -2.0}) {
        const auto image = UIImage::imageWithData(png, scale);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), 1) << scale;
        EXPECT_EQ(image->size(), (Size{8, 4})) << scale;
    }
}

// OpenCV reads the Scalar channels as blue, green, red, alpha, so the expected RGBA is the first
// three channels reversed.
struct StoredLayoutCase {
    const char* name;
    cv::Mat stored;  // as OpenCV writes it: BGR(A) order
    cv::Vec4b expected;
};

class PNGStoredLayout : public testing::TestWithParam<StoredLayoutCase> {};

TEST_P(PNGStoredLayout, ReadsAsEightBitRGBA) {
    Bytes png;
    ASSERT_TRUE(cv::imencode(".png", GetParam().stored, png));

    const auto image = UIImage::imageWithData(png);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels().type(), CV_8UC4);
    EXPECT_EQ(pixelAt(*image, 1, 1), GetParam().expected);
}

// Worked examples: Colour stores blue 1, green 2, red 3 and reads back as (3,2,1,255).
// SixteenBitsPerChannel stores green as 257*128, which divides back to exactly 128, so it reads as
// (255,128,0,255).
INSTANTIATE_TEST_SUITE_P(
    Layouts, PNGStoredLayout,
    testing::Values(StoredLayoutCase{"Grey", cv::Mat(3, 3, CV_8UC1, cv::Scalar(90)), cv::Vec4b(90, 90, 90, 255)},
                    StoredLayoutCase{"Colour", cv::Mat(3, 3, CV_8UC3, cv::Scalar(1, 2, 3)), cv::Vec4b(3, 2, 1, 255)},
                    StoredLayoutCase{"ColourWithAlpha", cv::Mat(3, 3, CV_8UC4, cv::Scalar(1, 2, 3, 4)),
                                     cv::Vec4b(3, 2, 1, 4)},
                    StoredLayoutCase{"SixteenBitsPerChannel", cv::Mat(3, 3, CV_16UC4, cv::Scalar(0, 257 * 128, 65535, 65535)),
                                     cv::Vec4b(255, 128, 0, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

struct UndecodableCase {
    const char* name;
    Bytes bytes;
};

class UndecodableBytes : public testing::TestWithParam<UndecodableCase> {};

TEST_P(UndecodableBytes, GiveNoImage) {
    platform::UIImagePtr image;
    // The call is inside EXPECT_NO_THROW so that a decoder exception fails the test instead of
    // aborting it.
    EXPECT_NO_THROW(image = UIImage::imageWithData(GetParam().bytes));
    EXPECT_EQ(image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UndecodableBytes,
    testing::Values(UndecodableCase{"Empty", {}},
                    UndecodableCase{"Text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'i', 'm', 'a', 'g', 'e'}},
                    UndecodableCase{"JPEGStartMarkerOnly", Bytes{0xFF, 0xD8, 0xFF}},
                    UndecodableCase{"PNGSignatureOnly", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
                    // Headers declaring 60000 x 60000 and 16384 x 16384 pixels, refused before a decoder runs.
                    UndecodableCase{"JPEGOfTooManyPixels", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60,
                                                                 0xEA, 0x60, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
                                                                 0x03, 0x11, 0x01, 0xFF, 0xD9}},
                    UndecodableCase{"WebPOfTooManyPixels", Bytes{'R', 'I', 'F', 'F', 0x16, 0, 0, 0, 'W', 'E', 'B', 'P',
                                                                 'V', 'P', '8', 'X', 0x0A, 0, 0, 0, 0, 0, 0, 0,
                                                                 0xFF, 0x3F, 0x00, 0xFF, 0x3F, 0x00}},
                    UndecodableCase{"JPEGWithoutAFrame", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x03, 0x00, 0xFF, 0xD9}}),
    [](const auto& info) { return std::string(info.param.name); });

class TruncatedJPEG : public testing::TestWithParam<double> {};

TEST_P(TruncatedJPEG, GivesAnImageOfTheFullSizeOrNoneWithoutThrowing) {
    const Bytes whole = jpegBytes(noiseRGBA(48, 32));
    // Keeps the given fraction of the file, rounded down; for example 0.5 keeps the first half of
    // the bytes.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * GetParam()));

    platform::UIImagePtr image;
    EXPECT_NO_THROW(image = UIImage::imageWithData(cut));
    // A truncated JPEG may still decode. Either outcome is accepted, but a decoded image must have
    // the full 48x32 size and RGBA type.
    if (image) {
        EXPECT_EQ(image->size(), (Size{48, 32}));
        EXPECT_EQ(image->pixels().type(), CV_8UC4);
    }
}

INSTANTIATE_TEST_SUITE_P(KeptFractions, TruncatedJPEG, testing::Values(0.1, 0.5, 0.9, 0.99));

TEST(UIImageDecoding, LosslessWebPKeepsEveryPixelWithItsAlpha) {
    const cv::Mat rgba = noiseRGBA(23, 17);
    cv::Mat bgra;
    // OpenCV encodes in BGRA order, so the pixels are converted first; the decoded RGBA can then
    // be compared to the original directly.
    cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
    Bytes webp;
    // In OpenCV a WebP quality above 100 selects lossless encoding, which is why the comparison
    // below can demand that no channel differs at all.
    ASSERT_TRUE(cv::imencode(".webp", bgra, webp, {cv::IMWRITE_WEBP_QUALITY, 101}));

    const auto image = UIImage::imageWithData(webp);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cv::norm(image->pixels(), rgba, cv::NORM_INF), 0);
}

TEST(UIImageDecoding, WebPCutShortGivesNoImage) {
    Bytes webp;
    // The channel order doesn't matter here, because only the failure to decode is checked.
    ASSERT_TRUE(cv::imencode(".webp", noiseRGBA(64, 64), webp, {cv::IMWRITE_WEBP_QUALITY, 80}));
    // Unlike a cut JPEG, a WebP cut in half must give no image at all.
    webp.resize(webp.size() / 2);

    platform::UIImagePtr image;
    EXPECT_NO_THROW(image = UIImage::imageWithData(webp));
    EXPECT_EQ(image, nullptr);
}

struct ExifCase {
    std::uint16_t orientation;
    Size shownSize;
    // The corners as shown: top left, top right, bottom left, bottom right.
    std::array<cv::Vec4b, 4> corners;
};

class JPEGWithExifOrientation : public testing::TestWithParam<ExifCase> {};

const cv::Vec4b kWhite{255, 255, 255, 255};

// Stored 64x32 in four quadrants: red, green above; blue, white below.
TEST_P(JPEGWithExifOrientation, ComesOutTurnedUprightWithTheUpFlag) {
    cv::Mat stored = leftAndRightRGBA(64, 32, kRed, kGreen);
    leftAndRightRGBA(64, 16, kBlue, kWhite).copyTo(stored(cv::Rect(0, 16, 64, 16)));
    const Bytes jpeg = withExifOrientation(jpegBytes(stored), GetParam().orientation);

    const auto image = UIImage::imageWithData(jpeg);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(image->size(), GetParam().shownSize);
    // Corners are sampled two pixels in from the edges so that JPEG blurring at the colour borders
    // doesn't reach them.
    const int right = image->pixelWidth() - 3;
    const int bottom = image->pixelHeight() - 3;
    const std::array<cv::Vec4b, 4> corners = {pixelAt(*image, 2, 2), pixelAt(*image, right, 2),
                                              pixelAt(*image, 2, bottom), pixelAt(*image, right, bottom)};
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        EXPECT_TRUE(isNear(corners[corner], GetParam().corners[corner])) << corner << ": " << corners[corner];
    }
}

// Worked example for Exif 6: the stored grid (red, green over blue, white) turned a quarter
// clockwise shows blue, red on top and white, green below, and 64x32 becomes 32x64. Orientations 5
// to 8 swap the size. Value 9 is outside Exif's range and is expected to come out unchanged, like
// 1.
INSTANTIATE_TEST_SUITE_P(Orientations, JPEGWithExifOrientation,
                         testing::Values(ExifCase{1, Size{64, 32}, {kRed, kGreen, kBlue, kWhite}},
                                         ExifCase{2, Size{64, 32}, {kGreen, kRed, kWhite, kBlue}},
                                         ExifCase{3, Size{64, 32}, {kWhite, kBlue, kGreen, kRed}},
                                         ExifCase{4, Size{64, 32}, {kBlue, kWhite, kRed, kGreen}},
                                         ExifCase{5, Size{32, 64}, {kRed, kBlue, kGreen, kWhite}},
                                         ExifCase{6, Size{32, 64}, {kBlue, kRed, kWhite, kGreen}},
                                         ExifCase{7, Size{32, 64}, {kWhite, kGreen, kBlue, kRed}},
                                         ExifCase{8, Size{32, 64}, {kGreen, kWhite, kRed, kBlue}},
                                         ExifCase{9, Size{64, 32}, {kRed, kGreen, kBlue, kWhite}}),
                         [](const auto& info) { return "Exif" + std::to_string(info.param.orientation); });

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/ImageFixtures.h"
#include "platform/image/UIImage.h"

using namespace imagefixtures;
using platform::Bytes;
using platform::Size;
using platform::UIImage;
using platform::UIImageOrientation;

namespace {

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
    EXPECT_NO_THROW(image = UIImage::imageWithData(GetParam().bytes));
    EXPECT_EQ(image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UndecodableBytes,
    testing::Values(UndecodableCase{"Empty", {}},
                    UndecodableCase{"Text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'i', 'm', 'a', 'g', 'e'}},
                    UndecodableCase{"JPEGStartMarkerOnly", Bytes{0xFF, 0xD8, 0xFF}},
                    UndecodableCase{"PNGSignatureOnly", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}}),
    [](const auto& info) { return std::string(info.param.name); });

class TruncatedJPEG : public testing::TestWithParam<double> {};

TEST_P(TruncatedJPEG, GivesAnImageOfTheFullSizeOrNoneWithoutThrowing) {
    const Bytes whole = jpegBytes(noiseRGBA(48, 32));
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * GetParam()));

    platform::UIImagePtr image;
    EXPECT_NO_THROW(image = UIImage::imageWithData(cut));
    if (image) {
        EXPECT_EQ(image->size(), (Size{48, 32}));
        EXPECT_EQ(image->pixels().type(), CV_8UC4);
    }
}

INSTANTIATE_TEST_SUITE_P(KeptFractions, TruncatedJPEG, testing::Values(0.1, 0.5, 0.9, 0.99));

struct ExifCase {
    std::uint16_t orientation;
    Size shownSize;
    cv::Vec4b topLeft;
    cv::Vec4b bottomRight;
};

class JPEGWithExifOrientation : public testing::TestWithParam<ExifCase> {};

// Stored 64x32 with a green left half and a blue right half.
TEST_P(JPEGWithExifOrientation, ComesOutTurnedUprightWithTheUpFlag) {
    const Bytes jpeg = withExifOrientation(jpegBytes(leftAndRightRGBA(64, 32, kGreen, kBlue)), GetParam().orientation);

    const auto image = UIImage::imageWithData(jpeg);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(image->size(), GetParam().shownSize);
    const cv::Vec4b topLeft = pixelAt(*image, 2, 2);
    const cv::Vec4b bottomRight = pixelAt(*image, image->pixelWidth() - 3, image->pixelHeight() - 3);
    EXPECT_TRUE(isNear(topLeft, GetParam().topLeft)) << topLeft;
    EXPECT_TRUE(isNear(bottomRight, GetParam().bottomRight)) << bottomRight;
}

INSTANTIATE_TEST_SUITE_P(Orientations, JPEGWithExifOrientation,
                         testing::Values(ExifCase{1, Size{64, 32}, kGreen, kBlue},
                                         ExifCase{3, Size{64, 32}, kBlue, kGreen},
                                         ExifCase{6, Size{32, 64}, kGreen, kBlue},
                                         ExifCase{8, Size{32, 64}, kBlue, kGreen}),
                         [](const auto& info) { return "Exif" + std::to_string(info.param.orientation); });

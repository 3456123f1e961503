/*
 * Tests for the PNG codec functions. decodePngRGBA must turn every PNG layout into 8-bit RGBA of
 * the declared size, and must give an empty Mat for damaged input. encodePngRGBA accepts only
 * non-empty 8-bit RGBA. Decoding uses hand-built PNGs, and the damage tests flip or cut bytes of
 * an encoded noise image.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/ImageFixtures.h"
#include "platform/image/PngCodec.h"

using imagefixtures::handMadePng;
using imagefixtures::PngLayout;
using platform::Bytes;

// The layout numbers read as PNG colour type, bit depth, width and height, which the row bytes
// bear out. palette holds RGB triples, and transparency is the tRNS content. first and last are
// the expected top-left and bottom-right pixels.
struct PngLayoutCase {
    const char* name;
    PngLayout layout;
    Bytes rows;
    Bytes palette;
    Bytes transparency;
    cv::Vec4b first;
    cv::Vec4b last;
};

class PngDecoding : public testing::TestWithParam<PngLayoutCase> {};

TEST_P(PngDecoding, GivesEightBitRGBA) {
    const PngLayoutCase& layout = GetParam();
    const Bytes png = handMadePng(layout.layout, layout.rows, layout.palette, layout.transparency);

    const cv::Mat pixels = platform::decodePngRGBA(png);

    ASSERT_EQ(pixels.type(), CV_8UC4);
    ASSERT_EQ(pixels.size(), cv::Size(layout.layout.width, layout.layout.height));
    EXPECT_EQ(pixels.at<cv::Vec4b>(0, 0), layout.first);
    EXPECT_EQ(pixels.at<cv::Vec4b>(pixels.rows - 1, pixels.cols - 1), layout.last);
}

// Worked cases: for FourBitPalette, byte 0x10 gives index 1 then index 0, so first is palette
// entry 1 (200,100,50) and last is entry 0. For SixteenBitColour, 0x8080 = 32896 and 32896 / 257 =
// 128 exactly. For PaletteWithTransparency, tRNS lists only entry 0, so entry 1 stays opaque at
// 255.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PngDecoding,
    testing::Values(
        PngLayoutCase{"OneBitGrey", {0, 1, 2, 1}, {0b1000'0000}, {}, {}, {255, 255, 255, 255}, {0, 0, 0, 255}},
        // 386 / 257 = 1.502 and 385 / 257 = 1.498: rounded to the nearest, as 16 bits were before.
        PngLayoutCase{"SixteenBitGreyRounded", {0, 16, 2, 1}, {0x01, 0x82, 0x01, 0x81}, {}, {}, {2, 2, 2, 255},
                      {1, 1, 1, 255}},
        PngLayoutCase{"SixteenBitColour", {2, 16, 1, 1}, {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}, {}, {},
                      {255, 128, 0, 255}, {255, 128, 0, 255}},
        PngLayoutCase{"GreyWithAlpha", {4, 8, 1, 2}, {90, 40, 200, 255}, {}, {}, {90, 90, 90, 40}, {200, 200, 200, 255}},
        PngLayoutCase{"GreyWithATransparentValue", {0, 8, 2, 1}, {7, 9}, {}, {0, 7}, {7, 7, 7, 0}, {9, 9, 9, 255}},
        PngLayoutCase{"PaletteWithTransparency", {3, 8, 2, 1}, {0, 1}, {10, 20, 30, 200, 100, 50}, {0},
                      {10, 20, 30, 0}, {200, 100, 50, 255}},
        PngLayoutCase{"FourBitPalette", {3, 4, 2, 1}, {0x10}, {10, 20, 30, 200, 100, 50}, {}, {200, 100, 50, 255},
                      {10, 20, 30, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedPngCase {
    const char* name;
    std::size_t at;  // where the damage starts; the rest is cut off or flipped
    bool cut;
};

class DamagedPng : public testing::TestWithParam<DamagedPngCase> {};

TEST_P(DamagedPng, GivesNoPixels) {
    // Noise barely compresses, so the file is well over 1000 bytes; the ASSERT_LT guards that
    // before any offset is used.
    Bytes png = platform::encodePngRGBA(imagefixtures::noiseRGBA(40, 30)).value();
    ASSERT_LT(GetParam().at, png.size());
    // A cut keeps only the first `at` bytes. Otherwise the single byte at `at` is inverted and the
    // length is kept.
    if (GetParam().cut) {
        png.resize(GetParam().at);
    } else {
        png[GetParam().at] ^= 0xFF;
    }

    EXPECT_TRUE(platform::decodePngRGBA(png).empty());
}

// A PNG starts with an 8-byte signature and then the IHDR chunk, whose 13 data bytes start at
// offset 16 and whose CRC sits at 29 to 32. So offset 20 lies inside the header data and offset 30
// inside its checksum.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedPng,
                         testing::Values(DamagedPngCase{"CutInItsHeader", 20, true},
                                         DamagedPngCase{"CutInItsPixels", 1000, true},
                                         DamagedPngCase{"HeaderChecksumWrong", 30, false},
                                         DamagedPngCase{"PixelDataCorrupt", 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngEncoding, RefusesPixelsThatAreNotEightBitRGBA) {
    // Three-channel pixels and an empty Mat both give no bytes rather than a PNG.
    EXPECT_FALSE(platform::encodePngRGBA(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(1))).has_value());
    EXPECT_FALSE(platform::encodePngRGBA(cv::Mat()).has_value());
}

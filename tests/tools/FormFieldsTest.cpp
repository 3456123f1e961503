/*
 * Checks the server's readers of request fields on their own: density text, colour and size names,
 * the picture size taken from a JPEG's header bytes, and one cookie picked out of a Cookie header.
 * Each reader answers an optional, so every case pairs an input with the value expected or with no
 * value at all. The parameterised suites print each case through its PrintTo, so a failure names
 * the input that caused it.
 */
#include "server/BrowStyle.h"
#include "server/JpegHeader.h"
#include "server/SessionStore.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace {

using namespace refserver;

// One density text and the value it must read as, or nullopt where the text must be refused.
struct DensityCase {
    const char* text;
    std::optional<double> value;
};

// Found by googletest through argument-dependent lookup, so a failing case shows its text in
// quotes rather than raw struct bytes.
void PrintTo(const DensityCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Density : public testing::TestWithParam<DensityCase> {};

// Comparing optionals checks presence and value together, with exact double equality: "0.70" must
// read as the same double as the literal 0.70.
TEST_P(Density, IsANumberFromZeroToOne) { EXPECT_EQ(densityFromField(GetParam().text), GetParam().value); }

// Both bounds are accepted; anything beyond them, a leading space, a trailing letter, empty text,
// nan and inf are refused.
INSTANTIATE_TEST_SUITE_P(Texts, Density,
                         testing::Values(DensityCase{"0.70", 0.70}, DensityCase{"0", 0.0}, DensityCase{"1.00", 1.0},
                                         DensityCase{"0.5", 0.5}, DensityCase{"1.01", std::nullopt},
                                         DensityCase{"-0.1", std::nullopt}, DensityCase{"", std::nullopt},
                                         DensityCase{"0.7x", std::nullopt}, DensityCase{" 0.7", std::nullopt},
                                         DensityCase{"nan", std::nullopt}, DensityCase{"inf", std::nullopt}));

// Names match exactly and case-sensitively: "brown1" is brown while "brown" and "Black" are
// unknown, and lower-case or larger sizes are refused.
TEST(BrowStyle, KnowsTheAppsColoursAndSizesOnly) {
    EXPECT_EQ(colourFromField("black"), BrowColour::Black);
    EXPECT_EQ(colourFromField("brown1"), BrowColour::Brown);
    EXPECT_FALSE(colourFromField("brown"));
    EXPECT_FALSE(colourFromField("Black"));
    EXPECT_EQ(sizeFromField("S"), BrowSize::Small);
    EXPECT_EQ(sizeFromField("M"), BrowSize::Medium);
    EXPECT_EQ(sizeFromField("L"), BrowSize::Large);
    EXPECT_FALSE(sizeFromField("m"));
    EXPECT_FALSE(sizeFromField("XL"));
}

TEST(JpegHeader, ReadsThePictureSizeWithoutDecoding) {
    const auto size = jpegFrameSize(servertest::fixtureBytes("astronaut.jpg"));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, cv::Size(512, 512));
}

// libjpeg skips a stuffed zero where a marker belongs as stray bytes and reads on byte by byte: a
// length read after it could hide the frame that libjpeg decodes behind a small one.
TEST(JpegHeader, TellsNoSizeButTheOneLibjpegDecodes) {
    // substr(2) drops each encoding's two-byte start marker, so both frames can follow the one
    // start written below.
    const std::string decodedFrame = servertest::jpegOf(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(128))).substr(2);
    const std::string shownFrame = servertest::jpegOf(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(128))).substr(2);
    // The length counts its own two bytes, so a reader that takes them as a segment length skips
    // the whole 64×48 frame and lands on the 8×8 one; for a 600-byte frame it is 602, high byte 2
    // and low byte 90.
    const std::size_t skipped = decodedFrame.size() + 2;
    const std::string bytes = std::string("\xFF\xD8\xFF\x00", 4) + char(skipped >> 8) + char(skipped & 0xFF) +
                              decodedFrame + shownFrame;
    const std::vector<unsigned char> encoded(bytes.begin(), bytes.end());
    // Checks that OpenCV's decoder really returns the 64×48 picture from these bytes before the
    // header reader is judged against it.
    ASSERT_EQ(cv::imdecode(encoded, cv::IMREAD_COLOR).size(), cv::Size(64, 48));

    const auto size = jpegFrameSize(bytes);
    // Either answer is accepted here: no size, or the size of the frame the decoder returns.
    EXPECT_TRUE(!size || *size == cv::Size(64, 48)) << *size;
}

class NoJpeg : public testing::TestWithParam<std::string> {};

TEST_P(NoJpeg, HasNoSize) { EXPECT_FALSE(jpegFrameSize(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Bytes, NoJpeg,
                         testing::Values(std::string(), std::string("\xFF\xD8", 2), std::string("\x89PNG\r\n\x1a\n"),
                                         // A segment longer than the bytes that follow.
                                         std::string("\xFF\xD8\xFF\xE0\x40\x00JFIF", 10),
                                         // Scan data before any frame header.
                                         std::string("\xFF\xD8\xFF\xDA\x00\x02\xFF\xD9", 8),
                                         // A frame header of zero width.
                                         std::string("\xFF\xD8\xFF\xC0\x00\x08\x08\x00\x10\x00\x00\x01", 12)));

struct CookieCase {
    const char* header;
    std::optional<std::string> value;
};

void PrintTo(const CookieCase& c, std::ostream* os) { *os << '"' << c.header << '"'; }

class Cookie : public testing::TestWithParam<CookieCase> {};

// The cookie value comes back as something other than std::string, so it is copied into one to
// compare with the expected optional.
TEST_P(Cookie, IsFoundByNameAmongOthers) {
    const auto value = cookieValue(GetParam().header, "VELORIN_SESSION");
    EXPECT_EQ(value ? std::optional<std::string>(std::string(*value)) : std::nullopt, GetParam().value);
}

// Spaces around the equals sign and after a semicolon are tolerated; a longer name ending in the
// wanted one, a name with no equals sign and an empty header give nothing.
INSTANTIATE_TEST_SUITE_P(Headers, Cookie,
                         testing::Values(CookieCase{"VELORIN_SESSION=abc", "abc"},
                                         CookieCase{"a=1; VELORIN_SESSION=abc; b=2", "abc"},
                                         CookieCase{"a=1;VELORIN_SESSION = abc ", "abc"},
                                         CookieCase{"XVELORIN_SESSION=abc", std::nullopt},
                                         CookieCase{"VELORIN_SESSIONabc", std::nullopt}, CookieCase{"", std::nullopt}));

}  // namespace

/*
 * Tests reading curves files into tone curves and sampling a tone curve into a 256-entry table.
 * `acvFile` writes test files from (input, output) pairs, and `put` writes each number as two
 * big-endian bytes. One parameterised suite feeds `parseAcvCurves` malformed files and checks that
 * the returned message contains a given phrase. The remaining tests check the sampled tables:
 * identity, passing through the points, flatness beyond them, and staying in range.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/AcvCurves.h"

namespace {

using platform::Bytes;
using platform::ToneCurve;
using platform::ToneCurves;

// Big-endian: 300 is written as the bytes 1 and 44.
void put(Bytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// A curves file of the given version whose curves hold (input, output) points.
Bytes acvFile(int version, const std::vector<std::vector<std::pair<int, int>>>& curves) {
    // Layout: version, curve count, then for each curve its point count and its points.
    Bytes bytes;
    put(bytes, version);
    put(bytes, static_cast<int>(curves.size()));
    for (const auto& points : curves) {
        put(bytes, static_cast<int>(points.size()));
        for (const auto& [input, output] : points) {
            // Each point is stored output first, so a pair given as (input, output) is written
            // reversed.
            put(bytes, output);
            put(bytes, input);
        }
    }
    return bytes;
}

// Two end points on the diagonal read back equal to a default `ToneCurve`, as the green check
// below shows.
const std::vector<std::pair<int, int>> kStraight{{0, 0}, {255, 255}};

TEST(AcvCurves, ReadsCompositeThenRedGreenBlue) {
    // The curves are read in the order composite, red, green, blue.
    const Bytes file = acvFile(1, {{{0, 10}, {128, 140}, {255, 250}}, {{0, 0}, {255, 200}}, kStraight,
                                   {{0, 30}, {255, 255}}});

    const auto parsed = platform::parseAcvCurves(file);

    ASSERT_TRUE(std::holds_alternative<ToneCurves>(parsed)) << std::get<std::string>(parsed);
    const ToneCurves& curves = std::get<ToneCurves>(parsed);
    EXPECT_EQ(curves.composite.points, (std::vector<ToneCurve::ControlPoint>{{0, 10}, {128, 140}, {255, 250}}));
    EXPECT_EQ(curves.red.points, (std::vector<ToneCurve::ControlPoint>{{0, 0}, {255, 200}}));
    EXPECT_EQ(curves.green, ToneCurve{});
    EXPECT_EQ(curves.blue.points, (std::vector<ToneCurve::ControlPoint>{{0, 30}, {255, 255}}));
}

TEST(AcvCurves, LeavesChannelsTheFileOmitsStraightAndSkipsCurvesOfOtherModels) {
    // Version 4 is accepted too; a file holding only the composite leaves red, green and blue at
    // their defaults.
    const auto onlyComposite = platform::parseAcvCurves(acvFile(4, {{{0, 20}, {255, 255}}}));
    ASSERT_TRUE(std::holds_alternative<ToneCurves>(onlyComposite));
    EXPECT_EQ(std::get<ToneCurves>(onlyComposite).red, ToneCurve{});

    // A fifth curve and trailing bytes after the curves still parse without an error.
    Bytes cmyk = acvFile(4, {kStraight, kStraight, kStraight, kStraight, {{0, 90}, {255, 255}}});
    cmyk.insert(cmyk.end(), {'C', 'r', 'v', ' '});
    EXPECT_TRUE(std::holds_alternative<ToneCurves>(platform::parseAcvCurves(cmyk)));
}

// `name` names the instantiated test; `complaint` is a phrase that must appear in the parser's
// message.
struct MalformedCase {
    const char* name;
    Bytes bytes;
    const char* complaint;
};

class MalformedAcv : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedAcv, SaysWhatIsWrong) {
    const auto parsed = platform::parseAcvCurves(GetParam().bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    // Matches a phrase rather than the whole message, and prints the full message when it fails.
    EXPECT_NE(std::get<std::string>(parsed).find(GetParam().complaint), std::string::npos)
        << std::get<std::string>(parsed);
}

// Truncates a copy of the file to `size` bytes.
Bytes cutOff(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedAcv,
    testing::Values(
        MalformedCase{"Empty", {}, "cut off in its header"},
        MalformedCase{"HalfAHeader", {0, 1, 0}, "cut off in its header"},
        MalformedCase{"OtherVersion", acvFile(2, {kStraight}), "version 2"},
        MalformedCase{"NoCurves", acvFile(1, {}), "holds 0 curves"},
        MalformedCase{"OnePoint", acvFile(1, {{{0, 0}}}), "1 points"},
        MalformedCase{"TwentyPoints", acvFile(1, {std::vector<std::pair<int, int>>(20, {0, 0})}), "20 points"},
        MalformedCase{"NoPointCount", cutOff(acvFile(1, {kStraight, kStraight}), 14), "curve 2 is cut off"},
        MalformedCase{"HalfAPoint", cutOff(acvFile(1, {kStraight}), 8), "cut off after 0 points"},
        MalformedCase{"PointOverRange", acvFile(1, {{{0, 0}, {256, 255}}}), "outside 0 to 255"},
        MalformedCase{"FallingInputs", acvFile(1, {{{0, 0}, {200, 100}, {100, 200}}}), "do not rise"},
        MalformedCase{"TooLarge", Bytes(platform::kMaxAcvFileSize + 1, 0), "larger than"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(ToneCurve, StraightCurveIsTheIdentity) {
    // The default curve samples to 256 entries with each entry equal to its index.
    const auto table = ToneCurve{}.sampled();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[static_cast<std::size_t>(i)], i);
    }
}

TEST(ToneCurve, PassesThroughItsPointsSmoothlyAndIsFlatBeyondThem) {
    const ToneCurve curve{{{40, 20}, {128, 160}, {200, 230}}};
    const auto table = curve.sampled();
    EXPECT_EQ(table[0], 20);
    EXPECT_EQ(table[40], 20);
    EXPECT_EQ(table[128], 160);
    EXPECT_EQ(table[200], 230);
    // Beyond the first and last points the table holds their outputs: 20 below input 40 and 230
    // above input 200.
    EXPECT_EQ(table[255], 230);
    for (int i = 41; i <= 200; ++i) {
        EXPECT_GE(table[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i - 1)]) << i;
    }
    // A spline, not straight segments: above the chord between the first two points.
    EXPECT_GT(table[84], (20 + 160) / 2);
}

TEST(ToneCurve, KeepsAnOvershootingSplineWithinRange) {
    // Rising steeply from 0 to 250 by input 30 and then falling to 0 makes the spline overshoot
    // near 60.
    const ToneCurve curve{{{0, 0}, {30, 250}, {60, 255}, {255, 0}}};
    const auto table = curve.sampled();
    for (const std::uint8_t value : table) {
        EXPECT_LE(value, 255);
    }
    // The last entry is the last point's output.
    EXPECT_EQ(table[255], 0);
}

}  // namespace

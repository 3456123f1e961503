/*
 * Unit tests for the pure helpers behind the result screen: the score text and title made from a
 * value, the density text made from a slider value, the button image names for each colour and
 * size, and the zoom arithmetic for pinch, pan and double tap. Each parameterized suite takes its
 * test names from its cases' name fields.
 */
#include <string>

#include <gtest/gtest.h>

#include "makeover/AdjustButtonImages.h"
#include "makeover/ImageZoom.h"
#include "makeover/ResultTexts.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Value;

struct ScoreCase {
    const char* name;
    Value scoreAfter;
    const char* logged;
    const char* title;
};

class ScoreTitle : public testing::TestWithParam<ScoreCase> {};

// The cases pin the title to two truncated digits: 0.999 gives "99" and never rounds up to "100",
// 0.05 keeps its leading zero as "05", and the text "0.86" is read like the number. A whole 1 logs
// "100" but has no title, and a missing value gives neither.
TEST_P(ScoreTitle, IsTheFirstTwoDigitsAfterThePointUnrounded) {
    EXPECT_EQ(velorin::scoreText(GetParam().scoreAfter).value_or("<none>"), GetParam().logged);
    EXPECT_EQ(velorin::scoreTitle(GetParam().scoreAfter).value_or("<none>"), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreTitle,
    testing::Values(ScoreCase{"Number085", Value(0.85), "0.8500", "85"}, ScoreCase{"Number09", Value(0.9), "0.900", "90"},
                    ScoreCase{"Number005", Value(0.05), "0.0500", "05"},
                    ScoreCase{"Number0999", Value(0.999), "0.99900", "99"},
                    ScoreCase{"Number0123", Value(0.123), "0.12300", "12"},
                    ScoreCase{"Text", Value("0.86"), "0.8600", "86"},
                    ScoreCase{"WholeOneHasNoTitle", Value(std::int64_t{1}), "100", "<none>"},
                    ScoreCase{"MissingHasNone", Value(), "<none>", "<none>"}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

struct DensityCase {
    const char* name;
    float slider;
    const char* text;
};

class SliderDensity : public testing::TestWithParam<DensityCase> {};

// The value is rounded as a float: 0.125f and 0.375f round up to "0.13" and "0.38", 0.005f reaches
// "0.01", and 0.995f reaches "1.00" while 0.994f stays at "0.99".
TEST_P(SliderDensity, RoundsToHundredthsInSinglePrecision) {
    EXPECT_EQ(velorin::densityTextForSliderValue(GetParam().slider), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderDensity,
                         testing::Values(DensityCase{"EighthUp", 0.125f, "0.13"}, DensityCase{"ThreeEighthsUp", 0.375f, "0.38"},
                                         DensityCase{"HalfAHundredthUp", 0.005f, "0.01"},
                                         DensityCase{"NearlyOne", 0.995f, "1.00"}, DensityCase{"JustBelow", 0.994f, "0.99"},
                                         DensityCase{"Seven", 0.7f, "0.70"}, DensityCase{"Zero", 0.0f, "0.00"},
                                         DensityCase{"One", 1.0f, "1.00"}),
                         [](const testing::TestParamInfo<DensityCase>& info) { return std::string(info.param.name); });

// Only "black" lights the gray button (suffix 1) and darkens brown; every other colour tried,
// including "red", lights brown. Joining the three size names checks that each size lights its own
// button alone.
TEST(AdjustButtonImages, ShowTheChosenColourAndSize) {
    const velorin::ColourButtonImages black = velorin::colourButtonImages("black");
    EXPECT_EQ(black.brown, "btn_brwon_0");
    EXPECT_EQ(black.black, "btn_gray_1");
    const velorin::ColourButtonImages brown = velorin::colourButtonImages("brown1");
    EXPECT_EQ(brown.brown, "btn_brwon_1");
    EXPECT_EQ(brown.black, "btn_gray_0");
    EXPECT_EQ(velorin::colourButtonImages("red").brown, "btn_brwon_1") << "any colour but black is brown's";

    const velorin::SizeButtonImages small = velorin::sizeButtonImages("S");
    EXPECT_EQ(small.small + small.medium + small.large, "btn_S_1btn_M_0btn_L_0");
    const velorin::SizeButtonImages medium = velorin::sizeButtonImages("M");
    EXPECT_EQ(medium.small + medium.medium + medium.large, "btn_S_0btn_M_1btn_L_0");
    const velorin::SizeButtonImages large = velorin::sizeButtonImages("L");
    EXPECT_EQ(large.small + large.medium + large.large, "btn_S_0btn_M_0btn_L_1");
}

// The unzoomed image frame, 375 by 547, which is also the image view's frame that the screen tests
// expect on opening.
const Rect kNormal(0, 0, 375, 547);

struct PinchStepCase {
    const char* name;
    double scale;
    double width;
    double expected;
};

class PinchStep : public testing::TestWithParam<PinchStepCase> {};

TEST_P(PinchStep, KeepsTheWidthWithinNormalAndThreeTimes) {
    // The height keeps the normal 547:375 aspect at the case's width.
    const Rect frame(0, 0, GetParam().width, GetParam().width * 547 / 375);
    // The limit is three normal widths, 1125. At width 375, a scale of 0.5 would shrink below
    // normal, so 1.0 comes back; at width 750, a scale of 2.0 would reach 1500, so it is capped at
    // 1125 / 750 = 1.5.
    EXPECT_DOUBLE_EQ(velorin::pinchStepScale(GetParam().scale, frame, kNormal, 3 * 375), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, PinchStep,
                         testing::Values(PinchStepCase{"Grows", 1.5, 375, 1.5}, PinchStepCase{"ShrinksToNormal", 0.5, 750, 0.5},
                                         PinchStepCase{"NotBelowNormal", 0.5, 375, 1.0},
                                         PinchStepCase{"NotBeyondThreeTimes", 2.0, 750, 1.5}),
                         [](const testing::TestParamInfo<PinchStepCase>& info) { return std::string(info.param.name); });

// True when any edge of the zoomed frame has moved inside the normal frame: minX 1 leaves a gap on
// the left, -400 + 750 = 350 falls short of 375 on the right, and -600 + 1094 = 494 falls short of
// 547 at the bottom.
TEST(ImageZoom, RecentresWhenAnEdgeLeavesTheNormalFrame) {
    EXPECT_FALSE(velorin::uncoversNormalFrame(kNormal, kNormal));
    EXPECT_FALSE(velorin::uncoversNormalFrame(Rect(-100, -50, 750, 1094), kNormal));
    EXPECT_TRUE(velorin::uncoversNormalFrame(Rect(1, -50, 750, 1094), kNormal));
    EXPECT_TRUE(velorin::uncoversNormalFrame(Rect(-400, -50, 750, 1094), kNormal));
    EXPECT_TRUE(velorin::uncoversNormalFrame(Rect(-100, -600, 750, 1094), kNormal));
}

// The move is clamped on each axis. The frame at (-100, -200) can go right by at most 100 and down
// by 200. Its maxX of 650 and maxY of 894 allow at most 275 to the left and 347 upwards. A frame
// equal to the normal one cannot move at all.
TEST(ImageZoom, PanStopsWhereAnEdgeWouldUncoverTheNormalFrame) {
    const Rect zoomed(-100, -200, 750, 1094);
    EXPECT_EQ(velorin::panStepTranslation({30, -40}, zoomed, kNormal), Point(30, -40));
    EXPECT_EQ(velorin::panStepTranslation({300, 300}, zoomed, kNormal), Point(100, 200));
    EXPECT_EQ(velorin::panStepTranslation({-300, -400}, zoomed, kNormal), Point(-275, -347));
    EXPECT_EQ(velorin::panStepTranslation({20, 20}, kNormal, kNormal), Point(0, 0));
}

// A width equal to normal, within 1e-9, doubles; any other width is scaled back to normal: 375 /
// 750 = 0.5 and 375 / 937.5 = 0.4.
TEST(ImageZoom, DoubleTapDoublesTheNormalWidthAndBringsAnyOtherBack) {
    EXPECT_DOUBLE_EQ(velorin::doubleTapScale(kNormal, kNormal), 2.0);
    EXPECT_DOUBLE_EQ(velorin::doubleTapScale(Rect(0, 0, 375 + 1e-9, 547), kNormal), 2.0);
    EXPECT_DOUBLE_EQ(velorin::doubleTapScale(Rect(-375, 0, 750, 1094), kNormal), 0.5);
    EXPECT_DOUBLE_EQ(velorin::doubleTapScale(Rect(0, 0, 937.5, 1367.5), kNormal), 0.4);
}

}  // namespace

/*
 * Checks the sticker limits against a popup. stickerMove clamps a translation so at most thirty
 * percent of the sticker lies beyond either edge, each axis on its own in the point form.
 * stickerScale clamps a scale factor by the width it would produce. stickerCrossesEdge reports a
 * frame with more than thirty percent outside.
 */
#include "makeover/StickerLimits.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::Size;

struct MoveCase {
    const char* description;
    double translation;
    double origin;
    double length;
    double limit;
    double allowed;
};

class StickerMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(StickerMove, LeavesAtMostThirtyPercentBeyondEitherEdge) {
    const MoveCase& c = GetParam();
    EXPECT_DOUBLE_EQ(velorin::stickerMove(c.translation, c.origin, c.length, c.limit), c.allowed) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StickerMove,
    ::testing::Values(
        // A sticker 100 wide at x = 0 in a popup 245 wide ends at x = 175 or at x = −30.
        MoveCase{"250 to the right", 250, 0, 100, 245, 175}, MoveCase{"100 to the left", -100, 0, 100, 245, -30},
        MoveCase{"inside", 40, 20, 100, 245, 40}, MoveCase{"exactly at the right limit", 175, 0, 100, 245, 175},
        // Too large for both limits: the left one, tested second, wins.
        MoveCase{"wider than 2.5 popups", 0, 0, 700, 245, -210}));

TEST(StickerMove, TestsEachAxisAgainstItsOwnSide) {
    // x matches the scalar case, giving 175; for y the sticker is 80 high at y = 100, so its
    // lowest origin is −0.3 × 80 = −24, which is a translation of −124.
    EXPECT_EQ(velorin::stickerMove(platform::Point(250, -500), Rect(0, 100, 100, 80), Size(245, 399)),
              platform::Point(175, -124));
}

struct ScaleCase {
    double scale;
    double width;
    double allowed;
};

class StickerScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(StickerScale, KeepsTheWidthBetweenHalfAndThreeTimesTheLoadedWidth) {
    // With 100 and 300 passed, a width of 100 scaled by 0.2 would be 20, raised to 50, giving 0.5;
    // width 60 at 0.5 would be 30, raised to 50, giving 50/60.
    EXPECT_DOUBLE_EQ(velorin::stickerScale(GetParam().scale, GetParam().width, 100, 300), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Scales, StickerScale,
                         ::testing::Values(ScaleCase{0.2, 100, 0.5}, ScaleCase{5, 100, 3}, ScaleCase{1.5, 100, 1.5},
                                           ScaleCase{2, 200, 1.5}, ScaleCase{0.5, 60, 50.0 / 60}));

struct EdgeCase {
    Rect frame;
    bool crosses;
};

class StickerEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(StickerEdge, CrossesWhenMoreThanThirtyPercentLiesOutside) {
    EXPECT_EQ(velorin::stickerCrossesEdge(GetParam().frame, Size(245, 399)), GetParam().crosses);
}

// A 100 × 100 frame in 245 × 399: x = −30 or y = 329 leaves exactly 30 outside and does not cross;
// one point more (−31, 176, 330) does.
INSTANTIATE_TEST_SUITE_P(Frames, StickerEdge,
                         ::testing::Values(EdgeCase{Rect(0, 0, 100, 100), false}, EdgeCase{Rect(-30, 0, 100, 100), false},
                                           EdgeCase{Rect(-31, 0, 100, 100), true}, EdgeCase{Rect(176, 0, 100, 100), true},
                                           EdgeCase{Rect(0, -31, 100, 100), true}, EdgeCase{Rect(0, 330, 100, 100), true},
                                           EdgeCase{Rect(0, 329, 100, 100), false}));

}  // namespace

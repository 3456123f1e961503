/*
 * Checks the status bar the renderer paints over the top of the window, along with its fade and
 * slide when hidden, driven by the fixture's manual clock. RenderTest hides the bar in SetUp, so
 * each test shows it first.
 */
#include <cmath>

#include "RenderTestSupport.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;

const Rect kStatusBar(0, 0, 375, UIApplication::kStatusBarHeight);

class StatusBarRendering : public testing::RenderTest {
protected:
    UIApplication& application = UIApplication::sharedApplication();
};

TEST_F(StatusBarRendering, ShowsOverTheTopOfTheWindowUnlessHidden) {
    application.setStatusBarHidden(false);
    const Frame shown = draw();
    // Read while the bar shows its time; it must be the seconds to the next whole minute, e.g. 45
    // when now() is 75. The clock is not advanced in this test.
    const double untilClockTicks = renderer.secondsUntilChange();
    application.setStatusBarHidden(true);
    const Frame hidden = draw();

    EXPECT_GT(shown.countDifferentIn(kStatusBar, kWhite), 200);
    // Zero tolerance outside the bar means nothing else is painted.
    EXPECT_EQ(shown.countDifferentOutside(kStatusBar, kWhite, 0), 0);
    EXPECT_EQ(hidden.countDifferentIn(kStatusBar, kWhite), 0);
    EXPECT_NEAR(untilClockTicks, 60 - std::fmod(clock->now(), 60), 1e-6);
    EXPECT_FALSE(renderer.lastFrameMovesWithTime());
}

TEST_F(StatusBarRendering, FadesWhenHiddenWithAFade) {
    application.setStatusBarHidden(false);
    // The number of dark pixels while the bar is fully shown.
    const int full = draw().countIn(kStatusBar, [](const Rgba& p) { return p.red < 100; });
    application.setStatusBarHidden(true, UIStatusBarAnimation::Fade);
    // This frame is drawn before the clock moves, so it is the fade's first frame.
    draw();
    // The checks treat 0.175 seconds as the animation's halfway point.
    clock->advanceBy(0.175);
    const Frame halfway = draw();
    const bool moving = renderer.lastFrameMovesWithTime();
    // Another 0.2 seconds brings the total to 0.375, past the end of the fade.
    clock->advanceBy(0.2);

    // At halfway no pixel is still dark, yet more than half as many as were dark still differ from
    // white.
    EXPECT_EQ(halfway.countIn(kStatusBar, [](const Rgba& p) { return p.red < 100; }), 0);
    EXPECT_GT(halfway.countDifferentIn(kStatusBar, kWhite), full / 2);
    EXPECT_TRUE(moving);
    EXPECT_EQ(draw().countDifferentIn(kStatusBar, kWhite), 0);
    EXPECT_FALSE(renderer.lastFrameMovesWithTime());
}

TEST_F(StatusBarRendering, SlidesUpWhenHiddenWithASlide) {
    application.setStatusBarHidden(false);
    const Rect full = draw().paintedBox(kWhite);
    application.setStatusBarHidden(true, UIStatusBarAnimation::Slide);
    draw();
    clock->advanceBy(0.175);

    const Rect halfway = draw().paintedBox(kWhite);

    // At halfway the painted box's bottom has moved up by half the bar's height, within one point.
    EXPECT_NEAR(halfway.maxY(), full.maxY() - UIApplication::kStatusBarHeight / 2, 1);
}

}  // namespace
}  // namespace platform

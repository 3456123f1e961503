/*
 * Tests the timing helpers: animationMoment gives an animation's progress at a local time, or
 * nothing when it has no effect; applyTimingFunction eases progress; and isAnimationRunning tells
 * whether the active duration has ended. Parameter cases cover fill modes, autoreverse, repeat
 * counts, an unending repeat, a zero duration and easing.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/render/MediaTiming.h"

namespace platform {
namespace {

// One timing case: an animation, a local time in seconds and the expected progress.
struct TimingCase {
    const char* name;
    CAAnimation animation;
    double localTime;
    // Negative: no effect at that moment.
    double progress;
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

// An opacity animation of the given duration with linear timing, so progress equals the elapsed
// fraction.
CAAnimation linear(double duration) {
    CAAnimation animation = CAAnimation::basic("opacity");
    animation.duration = duration;
    animation.timingFunction = CAMediaTimingFunction::Linear;
    return animation;
}

// Applies change to a copy and returns that copy. Capture-free lambdas convert to the function
// pointer, so each case can change one field inline.
CAAnimation with(CAAnimation animation, void (*change)(CAAnimation&)) {
    change(animation);
    return animation;
}

class AnimationMoments : public ::testing::TestWithParam<TimingCase> {};

TEST_P(AnimationMoments, FollowTheAnimationsTiming) {
    const auto moment = animationMoment(GetParam().animation, GetParam().localTime);
    // A negative expected progress means animationMoment must return no value.
    if (GetParam().progress < 0) {
        EXPECT_FALSE(moment.has_value());
    } else {
        ASSERT_TRUE(moment.has_value());
        EXPECT_NEAR(moment->progress, GetParam().progress, 1e-6);
    }
}

// Worked cases for a 2 s animation. At 1 s progress is 0.5, and at exactly 2 s it has ended. With
// autoreverse, 3 s is 1 s into the way back: 1 − 1/2 = 0.5. With repeat 3 the active time is 6 s,
// and 4.5 s is 0.5 s into the third pass: 0.25. A forever repeat at 1e6 + 0.5 is also 0.5 s into a
// pass. A zero duration falls back to kDefaultDuration.
INSTANTIATE_TEST_SUITE_P(
    Timings, AnimationMoments,
    ::testing::Values(
        TimingCase{"LinearHalfWay", linear(2), 1, 0.5},
        TimingCase{"LinearAtTheStart", linear(2), 0, 0},
        TimingCase{"BeforeTheStartHasNoEffect", linear(2), -0.1, -1},
        TimingCase{"AfterTheEndHasNoEffect", linear(2), 2, -1},
        TimingCase{"BackwardsFillHoldsTheFirstValueBeforeTheStart",
                   with(linear(2), [](CAAnimation& a) { a.fillMode = CAFillMode::Backwards; }), -5, 0},
        TimingCase{"ForwardsFillHoldsTheLastValueAfterTheEnd",
                   with(linear(2), [](CAAnimation& a) { a.fillMode = CAFillMode::Forwards; }), 7, 1},
        TimingCase{"AutoreverseComesBack", with(linear(2), [](CAAnimation& a) { a.autoreverses = true; }), 3, 0.5},
        TimingCase{"AutoreverseEndsAtTheStartValue",
                   with(linear(2), [](CAAnimation& a) { a.autoreverses = true; a.fillMode = CAFillMode::Both; }), 4, 0},
        TimingCase{"RepeatStartsOver", with(linear(2), [](CAAnimation& a) { a.repeatCount = 3; }), 4.5, 0.25},
        TimingCase{"RepeatEndsAfterItsCount", with(linear(2), [](CAAnimation& a) { a.repeatCount = 3; }), 6, -1},
        TimingCase{"ForeverNeverEnds",
                   with(linear(2), [](CAAnimation& a) { a.repeatCount = std::numeric_limits<double>::infinity(); }),
                   1e6 + 0.5, 0.25},
        TimingCase{"ZeroDurationMeansTheDefault", linear(0), CAAnimation::kDefaultDuration / 2, 0.5},
        TimingCase{"EaseInOutIsHalfWayAtHalfTime",
                   with(linear(1), [](CAAnimation& a) { a.timingFunction = CAMediaTimingFunction::EaseInEaseOut; }), 0.5,
                   0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// At a quarter of the time ease-in has covered less than 0.15 and ease-out more than 0.35. Every
// curve starts at 0 and ends at 1.
TEST(TimingFunctions, EaseInStartsSlowAndEaseOutStartsFast) {
    EXPECT_LT(applyTimingFunction(CAMediaTimingFunction::EaseIn, 0.25), 0.15);
    EXPECT_GT(applyTimingFunction(CAMediaTimingFunction::EaseOut, 0.25), 0.35);
    for (const auto function : {CAMediaTimingFunction::Default, CAMediaTimingFunction::EaseIn,
                                CAMediaTimingFunction::EaseOut, CAMediaTimingFunction::EaseInEaseOut}) {
        EXPECT_NEAR(applyTimingFunction(function, 0), 0, 1e-9);
        EXPECT_NEAR(applyTimingFunction(function, 1), 1, 1e-9);
    }
}

// The default curve, sampled at 100 even steps, never decreases.
TEST(TimingFunctions, EasedProgressNeverGoesBack) {
    double previous = 0;
    for (int step = 1; step <= 100; ++step) {
        const double progress = applyTimingFunction(CAMediaTimingFunction::Default, step / 100.0);
        EXPECT_GE(progress, previous);
        previous = progress;
    }
}

// An animation counts as running before its start time (−1) and up to, but not at, the end of its
// active duration.
TEST(AnimationRunning, LastsUntilTheEndOfItsActiveDurationEvenWhenItHasNotBegun) {
    const CAAnimation animation = linear(2);
    EXPECT_TRUE(isAnimationRunning(animation, -1));
    EXPECT_TRUE(isAnimationRunning(animation, 1.9));
    EXPECT_FALSE(isAnimationRunning(animation, 2));
}

}  // namespace
}  // namespace platform

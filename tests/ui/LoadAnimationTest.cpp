/*
 * Checks each LoadAnimation factory against a CAAnimation built by hand with local helpers,
 * compared as whole records. Each helper sets every field it knows and then marks the animation as
 * staying with a forwards fill, so any field a factory leaves at its default fails the comparison.
 * A table pairs each factory call with its expected record, and a last test checks what follows
 * from the endless opacity animation.
 */
#include "ui/LoadAnimation.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velorin {
namespace {

using platform::CAAnimation;
using platform::CAAnimationKind;
using platform::CAFillMode;
using platform::CAMediaTimingFunction;
using platform::Point;

// What every animation of LoadAnimation shares: it stays, filling forwards.
CAAnimation staying(CAAnimation animation) {
    // Not removed on completion and filling forwards, the layer keeps the final value after the
    // animation ends.
    animation.removedOnCompletion = false;
    animation.fillMode = CAFillMode::Forwards;
    return animation;
}

// Timing is Default unless given; an empty `from` means no start value, so the animation begins
// from the current one.
CAAnimation basic(const char* keyPath, platform::AnimationValue from, platform::AnimationValue to, double duration,
                  double repeatCount, bool autoreverses,
                  CAMediaTimingFunction timing = CAMediaTimingFunction::Default) {
    CAAnimation animation = CAAnimation::basic(keyPath);
    animation.fromValue = from;
    animation.toValue = to;
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.autoreverses = autoreverses;
    animation.timingFunction = timing;
    return staying(animation);
}

// Keyframe records always animate "position" along the given path with EaseIn timing.
CAAnimation keyframe(std::vector<Point> path, double duration, double repeatCount) {
    CAAnimation animation = CAAnimation::keyframe("position");
    animation.path = std::move(path);
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.timingFunction = CAMediaTimingFunction::EaseIn;
    return staying(animation);
}

// Duration and repeat count sit on the group itself; each member keeps its own.
CAAnimation group(std::vector<CAAnimation> members, double duration, double repeatCount) {
    CAAnimation animation = CAAnimation::group(std::move(members));
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    return staying(animation);
}

CAAnimation cumulative(CAAnimation animation) {
    animation.cumulative = true;
    return animation;
}

// The largest finite single-precision value, used as the repeat count of the endless opacity
// animation.
constexpr double kLargestFloat = 3.4028234663852886e38;
// A single-precision argument as the record holds it: 0.3f is not 0.3.
constexpr double kPoint3 = static_cast<double>(0.3f);

struct RecordCase {
    const char* name;
    CAAnimation made;
    CAAnimation expected;

    friend void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }
};

class AnimationRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(AnimationRecord, HoldsTheKindKeyPathValuesAndTiming) {
    // Relies on CAAnimation's == comparing every field, kind, key path and timing included.
    EXPECT_EQ(GetParam().made, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, AnimationRecord,
    testing::Values(
        RecordCase{"OpacityForever", LoadAnimation::opacityForever_Animation(0.5f),
                   basic("opacity", 1.0, 0.0, 0.5, kLargestFloat, true)},
        RecordCase{"OpacityTimes", LoadAnimation::opacityTimes_Animation(3, 0.3f),
                   basic("opacity", 1.0, 0.4, kPoint3, 3, true, CAMediaTimingFunction::EaseIn)},
        RecordCase{"MoveX", LoadAnimation::moveX(0.3f, -40), basic("transform.translation.x", {}, -40.0, kPoint3, 0, false)},
        RecordCase{"MoveY", LoadAnimation::moveY(2, 12.5), basic("transform.translation.y", {}, 12.5, 2, 0, false)},
        RecordCase{"Scale", LoadAnimation::scale(1.2, 0.8, 0.3f, 2),
                   basic("transform.scale", 0.8, 1.2, kPoint3, 2, true)},
        RecordCase{"Group", LoadAnimation::groupAnimation({LoadAnimation::moveX(1, 5)}, 0.3f, 4),
                   group({basic("transform.translation.x", {}, 5.0, 1, 0, false)}, kPoint3, 4)},
        RecordCase{"Keyframe", LoadAnimation::keyframeAniamtion({{0, 0}, {10, 20}, {30, 5}}, 1.5f, 2),
                   keyframe({{0, 0}, {10, 20}, {30, 5}}, 1.5, 2)},
        RecordCase{"MovePoint", LoadAnimation::movepoint({7, -3}),
                   basic("transform.translation", {}, Point{7, -3}, 0, 0, false)},
        RecordCase{"Rotation", LoadAnimation::rotation(0.5f, 3.0f, -1, 6),
                   cumulative(basic("transform", {}, platform::CATransform3DMakeRotation(3.0, 0, 0, -1), 0.5, 6,
                                    false))}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(LoadAnimation, OpacityForeverFadesOutAndBackWithoutEnd) {
    const CAAnimation animation = LoadAnimation::opacityForever_Animation(0.5f);

    EXPECT_TRUE(animation.repeatsForever());
    // A forever repeat count makes the active duration infinite.
    EXPECT_TRUE(std::isinf(animation.activeDuration()));
    EXPECT_EQ(animation.kind, CAAnimationKind::Basic);
}

}  // namespace
}  // namespace velorin

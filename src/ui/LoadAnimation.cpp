/*
 * Builds layer animation records. basic sets a key path with its from and to values and passes the
 * result through kept, which makes the animation stay on its layer and fill forwards. Each factory
 * then sets its own duration, repeat count, autoreverse, timing or accumulation. The group and
 * keyframe factories call kept directly, because they do not go through basic.
 */
#include "ui/LoadAnimation.h"

#include <limits>
#include <utility>

namespace velorin {
namespace {

using platform::CAAnimation;

// Keeps its final value on show.
CAAnimation kept(CAAnimation animation) {
    // Both are needed: removedOnCompletion = false keeps the animation on the layer, and the
    // forwards fill holds its final value.
    animation.removedOnCompletion = false;
    animation.fillMode = platform::CAFillMode::Forwards;
    return animation;
}

CAAnimation basic(const char* keyPath, platform::AnimationValue from, platform::AnimationValue to) {
    CAAnimation animation = CAAnimation::basic(keyPath);
    // moveX, moveY, movepoint and rotation pass a default-constructed from value here.
    animation.fromValue = std::move(from);
    animation.toValue = std::move(to);
    return kept(std::move(animation));
}

}  // namespace

CAAnimation LoadAnimation::opacityForever_Animation(float duration) {
    CAAnimation animation = basic("opacity", 1.0, 0.0);
    animation.duration = duration;
    // The largest float repeat count serves as "for ever".
    animation.repeatCount = std::numeric_limits<float>::max();
    animation.autoreverses = true;
    return animation;
}

CAAnimation LoadAnimation::opacityTimes_Animation(float repeatCount, float duration) {
    // Fading only to 0.4 keeps the layer partly visible at its faintest.
    CAAnimation animation = basic("opacity", 1.0, 0.4);
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.autoreverses = true;
    animation.timingFunction = platform::CAMediaTimingFunction::EaseIn;
    return animation;
}

CAAnimation LoadAnimation::moveX(float duration, double x) {
    CAAnimation animation = basic("transform.translation.x", {}, x);
    animation.duration = duration;
    return animation;
}

CAAnimation LoadAnimation::moveY(float duration, double y) {
    CAAnimation animation = basic("transform.translation.y", {}, y);
    animation.duration = duration;
    return animation;
}

// The target comes first and the start second, the opposite of basic's order.
CAAnimation LoadAnimation::scale(double to, double from, float duration, float repeatCount) {
    CAAnimation animation = basic("transform.scale", from, to);
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.autoreverses = true;
    return animation;
}

CAAnimation LoadAnimation::groupAnimation(std::vector<CAAnimation> animations, float duration, float repeatCount) {
    // The group itself is kept; its members are added as they were passed.
    CAAnimation group = kept(CAAnimation::group(std::move(animations)));
    group.duration = duration;
    group.repeatCount = repeatCount;
    return group;
}

CAAnimation LoadAnimation::keyframeAniamtion(std::vector<platform::Point> path, float duration, float repeatCount) {
    CAAnimation animation = CAAnimation::keyframe("position");
    animation.path = std::move(path);
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.timingFunction = platform::CAMediaTimingFunction::EaseIn;
    return kept(std::move(animation));
}

CAAnimation LoadAnimation::movepoint(platform::Point point) { return basic("transform.translation", {}, point); }

CAAnimation LoadAnimation::rotation(float duration, float angle, std::int32_t direction, std::int32_t repeatCount) {
    // The turn's axis is (0, 0, direction), and cumulative makes each repeat continue from the
    // last: angle π/2 with 4 repeats ends a full turn.
    CAAnimation animation = basic("transform", {}, platform::CATransform3DMakeRotation(angle, 0, 0, direction));
    animation.duration = duration;
    animation.repeatCount = static_cast<float>(repeatCount);
    animation.cumulative = true;
    return animation;
}

}  // namespace velorin

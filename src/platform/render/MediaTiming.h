#pragma once

#include <optional>

#include "platform/ui/CAAnimation.h"

namespace platform {

// Where an animation stands at a moment of its own time (seconds since it began playing, before
// its begin time when negative).
struct AnimationMoment {
    // From 0 (the from value) to 1 (the to value), through the timing curve; a curve may overshoot.
    double progress = 0;
    // Completed repetitions, for cumulative animations.
    int iteration = 0;
};

// Nothing when the animation has no effect at that moment: before it begins or after it ends,
// unless its fill mode holds its first or last value there.
std::optional<AnimationMoment> animationMoment(const CAAnimation& animation, double localTime);

// Whether the animation still changes (or is yet to begin) at that moment.
bool isAnimationRunning(const CAAnimation& animation, double localTime);

// The timing curve: linear time 0…1 to eased progress 0…1.
double applyTimingFunction(CAMediaTimingFunction function, double time);

}  // namespace platform

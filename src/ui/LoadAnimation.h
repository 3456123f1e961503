#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/ui/CAAnimation.h"

namespace velorin {

// Ready-made layer animations, each a new record for a layer to play. Every one of them stays on
// its layer when it completes and fills forwards, so that its last value stays on show. Float
// arguments are single precision; durations are widened to double as they are.
class LoadAnimation {
public:
    // Opacity from 1 to 0 and back, for ever.
    static platform::CAAnimation opacityForever_Animation(float duration);
    // Opacity from 1 to 0.4 and back, `repeatCount` times, easing in.
    static platform::CAAnimation opacityTimes_Animation(float repeatCount, float duration);
    // The x (y) translation to `x` (`y`) from where it is.
    static platform::CAAnimation moveX(float duration, double x);
    static platform::CAAnimation moveY(float duration, double y);
    // The scale from `from` to `to` and back.
    static platform::CAAnimation scale(double to, double from, float duration, float repeatCount);
    static platform::CAAnimation groupAnimation(std::vector<platform::CAAnimation> animations, float duration,
                                                float repeatCount);
    // The position along the path, easing in.
    static platform::CAAnimation keyframeAniamtion(std::vector<platform::Point> path, float duration,
                                                   float repeatCount);
    // The translation to the point.
    static platform::CAAnimation movepoint(platform::Point point);
    // A turn by `angle` radians about the axis (0, 0, direction), each repetition going on from where
    // the last one ended.
    static platform::CAAnimation rotation(float duration, float angle, std::int32_t direction,
                                          std::int32_t repeatCount);
};

}  // namespace velorin

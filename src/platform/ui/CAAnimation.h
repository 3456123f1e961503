#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/geometry/AffineTransform.h"
#include "platform/geometry/Geometry.h"
#include "platform/ui/CATransform3D.h"
#include "platform/ui/UIColor.h"

namespace platform {

// A value an animation moves between; empty where the animation takes the layer's current one.
using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, AffineTransform, CATransform3D, UIColor>;

enum class CAAnimationKind { Basic, Keyframe, Group, Transition };
enum class CAMediaTimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };
enum class CAFillMode { Removed, Forwards, Backwards, Both };

// The description of a layer animation, as a renderer needs it: nothing runs it here. A layer
// keeps it from addAnimation until it is removed, or, when removedOnCompletion, until its active
// duration has passed.
struct CAAnimation {
    static constexpr double kDefaultDuration = 0.25;

    CAAnimationKind kind = CAAnimationKind::Basic;
    std::string keyPath;
    // Basic.
    AnimationValue fromValue;
    AnimationValue toValue;
    // Keyframe: the values to pass through, or the path to follow.
    std::vector<AnimationValue> values;
    std::vector<Point> path;
    // Group members.
    std::vector<CAAnimation> animations;
    // Transition: "push", "moveIn", "reveal", "fade"; subtype "fromRight", "fromLeft", "fromTop",
    // "fromBottom".
    std::string type;
    std::string subtype;

    // Zero means kDefaultDuration.
    double duration = 0;
    // Seconds after it is added that it starts.
    double beginTime = 0;
    // Zero plays once; a repeat count of 1e30 or more (or infinity) repeats for ever.
    double repeatCount = 0;
    bool autoreverses = false;
    bool cumulative = false;
    CAMediaTimingFunction timingFunction = CAMediaTimingFunction::Default;
    CAFillMode fillMode = CAFillMode::Removed;
    bool removedOnCompletion = true;

    static CAAnimation basic(std::string keyPath);
    static CAAnimation keyframe(std::string keyPath);
    static CAAnimation group(std::vector<CAAnimation> members);
    static CAAnimation transition(std::string type, std::string subtype);

    double effectiveDuration() const { return duration > 0 ? duration : kDefaultDuration; }
    bool repeatsForever() const;
    // Duration × repetitions × (2 when it autoreverses); infinity when it repeats for ever.
    double activeDuration() const;

    friend bool operator==(const CAAnimation&, const CAAnimation&) = default;
};

}  // namespace platform

/*
 * Builds the four kinds of animation description and works out how long one stays active. Each
 * factory starts from a default-constructed value and sets only its kind and the fields that kind
 * reads. activeDuration asks repeatsForever before it multiplies, so an endless animation gives
 * infinity rather than a huge finite number.
 */
#include "platform/ui/CAAnimation.h"

#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// From this repeat count upward an animation counts as repeating for ever.
constexpr double kForeverRepeatCount = 1e30;

}  // namespace

CAAnimation CAAnimation::basic(std::string keyPath) {
    CAAnimation animation;
    animation.keyPath = std::move(keyPath);
    return animation;
}

CAAnimation CAAnimation::keyframe(std::string keyPath) {
    CAAnimation animation;
    animation.kind = CAAnimationKind::Keyframe;
    animation.keyPath = std::move(keyPath);
    return animation;
}

CAAnimation CAAnimation::group(std::vector<CAAnimation> members) {
    CAAnimation animation;
    animation.kind = CAAnimationKind::Group;
    animation.animations = std::move(members);
    return animation;
}

CAAnimation CAAnimation::transition(std::string type, std::string subtype) {
    CAAnimation animation;
    animation.kind = CAAnimationKind::Transition;
    animation.type = std::move(type);
    animation.subtype = std::move(subtype);
    return animation;
}

// Written as a negated less-than, so infinity, anything from 1e30 up, and also a NaN count all
// count as for ever.
bool CAAnimation::repeatsForever() const { return !(repeatCount < kForeverRepeatCount); }

double CAAnimation::activeDuration() const {
    if (repeatsForever()) {
        return std::numeric_limits<double>::infinity();
    }
    // A count of 0 or less plays once. For example, duration 0.5 with repeatCount 3 and
    // autoreverses gives 0.5 × 3 × 2 = 3 seconds. A fractional count such as 2.5 multiplies as it
    // stands.
    return effectiveDuration() * (repeatCount > 0 ? repeatCount : 1) * (autoreverses ? 2 : 1);
}

}  // namespace platform

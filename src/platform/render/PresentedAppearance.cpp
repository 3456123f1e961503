/*
 * Works out what a view shows at one moment: it starts from the model's values, then applies each
 * animation of the view's layer in turn to the key path it names. A later animation reads the
 * value an earlier one left as its current value. Basic animations interpolate between from and
 * to, keyframe animations step along evenly spaced frames, groups recurse with their members' own
 * times, and transitions change nothing here.
 */
#include "platform/render/PresentedAppearance.h"

#include <algorithm>
#include <vector>

#include "platform/render/AnimatedValues.h"
#include "platform/render/MediaTiming.h"
#include "platform/ui/CALayer.h"

namespace platform {
namespace {

PresentedAppearance modelAppearance(const UIView& view) {
    PresentedAppearance look;
    look.center = view.center();
    look.bounds = view.bounds();
    look.transform = view.transform();
    look.anchorPoint = view.anchorPoint();
    look.alpha = view.alpha();
    look.backgroundColor = view.backgroundColor();
    look.cornerRadius = view.cornerRadius();
    look.borderWidth = view.borderWidth();
    look.borderColor = view.borderColor();
    return look;
}

// Keyframes are evenly spaced over the animation's time.
template <class T>
AnimationValue alongKeyframes(const std::vector<T>& frames, double progress) {
    // Callers pass only non-empty lists; a single frame holds steady.
    if (frames.size() == 1) {
        return frames.front();
    }
    // For 5 frames at progress 0.6, position is 2.4, so index 2 and 40% of the way to frame 3; at
    // progress 1 the index is capped at 3 with fraction 1, giving the last frame.
    const double position = std::clamp(progress, 0.0, 1.0) * static_cast<double>(frames.size() - 1);
    const auto index = std::min(static_cast<std::size_t>(position), frames.size() - 2);
    return interpolate(AnimationValue(frames[index]), AnimationValue(frames[index + 1]), position - static_cast<double>(index));
}

void applyAnimation(PresentedAppearance& look, const CAAnimation& animation, double localTime) {
    const auto moment = animationMoment(animation, localTime);
    if (!moment) {
        return;
    }
    const AnimationValue current = valueForKeyPath(look, animation.keyPath);
    switch (animation.kind) {
    case CAAnimationKind::Basic: {
        // A key path with no value leaves the animation without effect.
        if (std::holds_alternative<std::monostate>(current)) {
            return;
        }
        // A missing from or to value falls back to the current one: the model's, or what an
        // earlier animation set.
        const AnimationValue& from = std::holds_alternative<std::monostate>(animation.fromValue) ? current : animation.fromValue;
        const AnimationValue& to = std::holds_alternative<std::monostate>(animation.toValue) ? current : animation.toValue;
        AnimationValue value = interpolate(from, to, moment->progress);
        if (animation.cumulative) {
            value = accumulate(value, from, to, moment->iteration);
        }
        setValueForKeyPath(look, animation.keyPath, value);
        return;
    }
    case CAAnimationKind::Keyframe:
        // A path, when present, takes precedence over values.
        if (!animation.path.empty()) {
            setValueForKeyPath(look, animation.keyPath, alongKeyframes(animation.path, moment->progress));
        } else if (!animation.values.empty()) {
            setValueForKeyPath(look, animation.keyPath, alongKeyframes(animation.values, moment->progress));
        }
        return;
    case CAAnimationKind::Group: {
        // The group's curved progress is turned back into seconds of the group, from which each
        // member subtracts its own begin time.
        const double groupTime = moment->progress * animation.effectiveDuration();
        for (const CAAnimation& member : animation.animations) {
            applyAnimation(look, member, groupTime - member.beginTime);
        }
        return;
    }
    case CAAnimationKind::Transition:
        return;
    }
}

}  // namespace

// The view hands its layer out only through the non-const accessor, which makes one on first use;
// a layer made here holds no animation and changes nothing the view shows.
PresentedAppearance presentedAppearance(const UIView& view, TimePoint now) {
    PresentedAppearance look = modelAppearance(view);
    const CALayer& layer = const_cast<UIView&>(view).layer();
    for (const CALayer::RunningAnimation& running : layer.animations()) {
        // Seconds since the animation's begin time; negative before it.
        const double localTime = now - (running.addedAt + running.animation.beginTime);
        // Once any animation is found running the flag stays set.
        look.animating = look.animating || isAnimationRunning(running.animation, localTime);
        applyAnimation(look, running.animation, localTime);
    }
    return look;
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/ui/CAAnimation.h"

namespace platform {

class UIView;

// Told when an animation it was given with stops: `finished` when it has run its whole active
// duration, not when it was removed or replaced before that. Told once, on the main run loop.
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStop(const CAAnimation& animation, bool finished) = 0;
};

// A view's layer, as far as this model has one: the animations running on the view, for the
// renderer to play. A view makes its layer on first use (UIView::layer) and owns it.
class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    struct RunningAnimation {
        std::string key;
        CAAnimation animation;
        // When it was added; it plays from addedAt + animation.beginTime.
        TimePoint addedAt = 0;
        std::uint64_t serial = 0;
        std::weak_ptr<CAAnimationDelegate> delegate;
        bool stopNoticeSent = false;
    };

    explicit CALayer(UIView& owner) : owner_(owner) {}
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;

    // Replaces an animation under the same key; an empty key adds an animation that has none. A
    // removedOnCompletion animation goes once beginTime + activeDuration has passed on the main
    // run loop.
    void addAnimation(CAAnimation animation, std::string key = {});
    // The same, telling `delegate` (held weakly) when the animation stops.
    void addAnimation(CAAnimation animation, std::string key, std::weak_ptr<CAAnimationDelegate> delegate);
    void removeAnimationForKey(std::string_view key);
    void removeAllAnimations();
    // Nothing for an empty key or one without an animation.
    const CAAnimation* animationForKey(std::string_view key) const;
    // The keys of the keyed animations, in the order they were added.
    std::vector<std::string> animationKeys() const;
    const std::vector<RunningAnimation>& animations() const { return running_; }

private:
    void removeSerial(std::uint64_t serial);
    void activeDurationPassed(std::uint64_t serial, bool remove);
    // Tells the delegates of the animations taken off before their end, later on the loop.
    static void noticeStopped(std::vector<RunningAnimation> removed);

    UIView& owner_;
    std::vector<RunningAnimation> running_;
    std::uint64_t nextSerial_ = 0;
};

}  // namespace platform

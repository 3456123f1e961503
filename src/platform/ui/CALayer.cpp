/*
 * Keeps a layer's running animations and ends them in three ways: by replacing a key, by explicit
 * removal, or by a main-run-loop timer set for beginTime plus the active duration. Each entry gets
 * a serial, so a late timer acts only on the entry it was set for, even after its key was reused.
 * A delegate hears finished=true from the timer, or false, posted to the loop, when its animation
 * is taken off earlier. Every change marks the owning view for display.
 */
#include "platform/ui/CALayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIView.h"

namespace platform {

namespace {

// Moves every entry with this key out of running and keeps the others in their order. An empty key
// matches nothing, so unkeyed animations are never replaced.
std::vector<CALayer::RunningAnimation> takeKeyed(std::vector<CALayer::RunningAnimation>& running, std::string_view key) {
    std::vector<CALayer::RunningAnimation> taken;
    if (key.empty()) {
        return taken;
    }
    const auto kept = std::stable_partition(running.begin(), running.end(),
                                            [key](const CALayer::RunningAnimation& each) { return each.key != key; });
    std::move(kept, running.end(), std::back_inserter(taken));
    running.erase(kept, running.end());
    return taken;
}

}  // namespace

void CALayer::addAnimation(CAAnimation animation, std::string key) { addAnimation(std::move(animation), std::move(key), {}); }

void CALayer::addAnimation(CAAnimation animation, std::string key, std::weak_ptr<CAAnimationDelegate> delegate) {
    // The entry already under this key is told it stopped unfinished before the new one goes in.
    noticeStopped(takeKeyed(running_, key));
    const std::uint64_t serial = ++nextSerial_;
    // For example, beginTime 1 with a 0.25 s animation repeated twice gives 1 + 0.5 = 1.5 s. An
    // endless one gives infinity and sets no timer.
    const double lifetime = animation.beginTime + animation.activeDuration();
    const bool expires = animation.removedOnCompletion && std::isfinite(lifetime);
    // A delegate of an endless animation is told only when that animation is taken off.
    const bool told = !delegate.expired() && std::isfinite(lifetime);
    running_.push_back({std::move(key), std::move(animation), now(), serial, std::move(delegate)});
    if (expires || told) {
        // The layer is held weakly, so a pending timer does not keep it alive. A negative lifetime
        // fires at once.
        RunLoop::main().scheduleTimer(std::max(0.0, lifetime), [layer = weak_from_this(), serial, expires] {
            if (const auto alive = layer.lock()) {
                alive->activeDurationPassed(serial, expires);
            }
        });
    }
    owner_.setNeedsDisplay();
}

void CALayer::activeDurationPassed(std::uint64_t serial, bool remove) {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [serial](const RunningAnimation& running) { return running.serial == serial; });
    if (found == running_.end()) {
        return;
    }
    const std::shared_ptr<CAAnimationDelegate> delegate = found->delegate.lock();
    // Copied because removeSerial may erase the entry the iterator points to.
    const CAAnimation animation = found->animation;
    // Set before removal and before the callback, so an entry that stays, or that the delegate
    // removes from inside the callback, is not told again as unfinished.
    found->stopNoticeSent = true;
    if (remove) {
        removeSerial(serial);
    }
    if (delegate) {
        delegate->animationDidStop(animation, true);
    }
}

void CALayer::noticeStopped(std::vector<RunningAnimation> removed) {
    for (RunningAnimation& running : removed) {
        // Skips entries already told they finished and entries whose delegate is gone.
        if (running.stopNoticeSent || running.delegate.expired()) {
            continue;
        }
        // Posted rather than called, so no delegate runs in the middle of addAnimation or a
        // removal. The delegate stays weak until the post runs.
        RunLoop::main().post([delegate = std::move(running.delegate), animation = std::move(running.animation)] {
            if (const auto alive = delegate.lock()) {
                alive->animationDidStop(animation, false);
            }
        });
    }
}

void CALayer::removeAnimationForKey(std::string_view key) {
    std::vector<RunningAnimation> removed = takeKeyed(running_, key);
    if (!removed.empty()) {
        noticeStopped(std::move(removed));
        owner_.setNeedsDisplay();
    }
}

void CALayer::removeAllAnimations() {
    if (!running_.empty()) {
        // The exchange empties running_ before any notice is queued.
        noticeStopped(std::exchange(running_, {}));
        owner_.setNeedsDisplay();
    }
}

const CAAnimation* CALayer::animationForKey(std::string_view key) const {
    if (key.empty()) {
        return nullptr;
    }
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [key](const RunningAnimation& running) { return running.key == key; });
    return found != running_.end() ? &found->animation : nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const RunningAnimation& running : running_) {
        if (!running.key.empty()) {
            keys.push_back(running.key);
        }
    }
    return keys;
}

void CALayer::removeSerial(std::uint64_t serial) {
    // Redraws only when an entry was actually erased.
    if (std::erase_if(running_, [serial](const RunningAnimation& running) { return running.serial == serial; }) > 0) {
        owner_.setNeedsDisplay();
    }
}

}  // namespace platform

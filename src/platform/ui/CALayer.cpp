#include "platform/ui/CALayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIView.h"

namespace platform {

void CALayer::addAnimation(CAAnimation animation, std::string key) {
    if (!key.empty()) {
        std::erase_if(running_, [&key](const RunningAnimation& running) { return running.key == key; });
    }
    const std::uint64_t serial = ++nextSerial_;
    const double lifetime = animation.beginTime + animation.activeDuration();
    const bool expires = animation.removedOnCompletion && std::isfinite(lifetime);
    running_.push_back({std::move(key), std::move(animation), now(), serial});
    if (expires) {
        RunLoop::main().scheduleTimer(std::max(0.0, lifetime), [layer = weak_from_this(), serial] {
            if (const auto alive = layer.lock()) {
                alive->removeSerial(serial);
            }
        });
    }
    owner_.setNeedsDisplay();
}

void CALayer::removeAnimationForKey(std::string_view key) {
    if (key.empty()) {
        return;
    }
    if (std::erase_if(running_, [key](const RunningAnimation& running) { return running.key == key; }) > 0) {
        owner_.setNeedsDisplay();
    }
}

void CALayer::removeAllAnimations() {
    if (!running_.empty()) {
        running_.clear();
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
    if (std::erase_if(running_, [serial](const RunningAnimation& running) { return running.serial == serial; }) > 0) {
        owner_.setNeedsDisplay();
    }
}

}  // namespace platform

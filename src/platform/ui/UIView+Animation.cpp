/*
 * Runs block animations. animateWithDuration pushes a block onto a static stack and runs the
 * animations callback, and during it each willChangeAnimatableProperty call snapshots that view's
 * state into the innermost block, once per view. Afterwards the block is popped and, for a
 * positive duration, every view still alive gets one layer animation for each property whose value
 * differs from the snapshot. Completion is scheduled on the main run loop after delay plus
 * duration, except with Repeat. The stack has no locking, so views must change on the main thread
 * only.
 */
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace platform {

namespace {

struct AnimatableState {
    Rect bounds;
    Point center;
    AffineTransform transform;
    double alpha = 1;
    UIColor backgroundColor;
};

struct AnimationBlock {
    double duration = 0;
    double delay = 0;
    UIViewAnimationOptions options = UIViewAnimationOptions::None;
    std::vector<std::pair<std::weak_ptr<UIView>, AnimatableState>> changed;
};

// The animation blocks being run, innermost last. Views are changed on the main thread only.
std::vector<AnimationBlock>& openBlocks() {
    static std::vector<AnimationBlock> blocks;
    return blocks;
}

CAMediaTimingFunction curveOf(UIViewAnimationOptions options) {
    // Bits 16 and 17 of the options pick the curve: 0 ease-in-out, 1 ease-in, 2 ease-out, 3
    // linear.
    switch ((static_cast<unsigned>(options) >> 16) & 3U) {
    case 1:
        return CAMediaTimingFunction::EaseIn;
    case 2:
        return CAMediaTimingFunction::EaseOut;
    case 3:
        return CAMediaTimingFunction::Linear;
    default:
        return CAMediaTimingFunction::EaseInEaseOut;
    }
}

template <class Value>
void recordChange(UIView& view, const AnimationBlock& block, const char* keyPath, const Value& from, const Value& to) {
    // Properties that did not change get no animation.
    if (from == to) {
        return;
    }
    CAAnimation animation = CAAnimation::basic(keyPath);
    animation.fromValue = from;
    animation.toValue = to;
    animation.duration = block.duration;
    // The block's delay becomes the animation's begin time.
    animation.beginTime = block.delay;
    animation.timingFunction = curveOf(block.options);
    animation.autoreverses = hasOption(block.options, UIViewAnimationOptions::Autoreverse);
    if (hasOption(block.options, UIViewAnimationOptions::Repeat)) {
        animation.repeatCount = std::numeric_limits<double>::infinity();
    }
    view.layer().addAnimation(std::move(animation), keyPath);
}

}  // namespace

CALayer& UIView::layer() {
    // The layer is made on first use and holds a reference to this view.
    if (!layer_) {
        layer_ = std::make_shared<CALayer>(*this);
    }
    return *layer_;
}

void UIView::willChangeAnimatableProperty() {
    auto& blocks = openBlocks();
    // Outside any animation block, property changes are not recorded.
    if (blocks.empty()) {
        return;
    }
    auto& changed = blocks.back().changed;
    // Only the first snapshot of a view in a block counts, so the from-value is the state before
    // the block's first change to it.
    for (const auto& [view, before] : changed) {
        if (view.lock().get() == this) {
            return;
        }
    }
    auto self = weak_from_this();
    // A view not held by a shared_ptr cannot be recorded and changes without animation.
    if (!self.expired()) {
        changed.emplace_back(std::move(self), AnimatableState{bounds_, center_, transform_, alpha_, backgroundColor_});
    }
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, UIViewAnimationOptions::None, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
    // Nested calls push above this block, so changes made inside them go into the inner block
    // only.
    openBlocks().push_back({duration, delay, options, {}});
    if (animations) {
        animations();
    }
    // The block is moved out before popping, since nested calls may have reallocated the stack.
    const AnimationBlock block = std::move(openBlocks().back());
    openBlocks().pop_back();

    // A zero or negative duration leaves the changes applied at once with no layer animations.
    if (duration > 0) {
        for (const auto& [weakView, before] : block.changed) {
            const auto view = weakView.lock();
            if (!view) {
                continue;
            }
            recordChange(*view, block, "bounds", before.bounds, view->bounds());
            recordChange(*view, block, "position", before.center, view->center());
            recordChange(*view, block, "transform", before.transform, view->transform());
            recordChange(*view, block, "opacity", before.alpha, view->alpha());
            recordChange(*view, block, "backgroundColor", before.backgroundColor, view->backgroundColor());
        }
    }
    if (completion && !hasOption(options, UIViewAnimationOptions::Repeat)) {
        // Both values are clamped at 0; a 0.2 delay and 0.5 duration fire completion after 0.7
        // seconds. Completion always receives true.
        RunLoop::main().scheduleTimer(std::max(0.0, delay + std::max(0.0, duration)),
                                      [completion = std::move(completion)] { completion(true); });
    }
}

}  // namespace platform

/*
 * Keeps the enabled, highlighted and selected flags, combines them into a UIControlState, and
 * holds a list of target, selector and events entries with weak targets. It follows one touch at a
 * time. touchesBegan takes the first touch when enabled, highlights and sends TouchDown. Moves
 * update inside and highlight. The end sends TouchUpInside or TouchUpOutside, and a cancel sends
 * TouchCancel. Each send goes through sendAction, which reports the selector to a single
 * process-wide hook before calling the target's performAction. Subclasses react through the
 * tracking hooks and stateDidChange.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>

#include "platform/ui/UIEvent.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace platform {

namespace {

// One hook shared by every control.
UIControl::ActionHook& actionHook() {
    static UIControl::ActionHook hook;
    return hook;
}

}  // namespace

void UIControl::setEnabled(bool enabled) {
    // stateDidChange runs only when assignVisible returns true.
    if (assignVisible(enabled_, enabled)) {
        stateDidChange();
    }
}

void UIControl::setHighlighted(bool highlighted) {
    if (assignVisible(highlighted_, highlighted)) {
        stateDidChange();
    }
}

void UIControl::setSelected(bool selected) {
    if (assignVisible(selected_, selected)) {
        stateDidChange();
    }
}

UIControlState UIControl::state() const {
    // No flags set gives the value 0. Highlighted while disabled gives Highlighted|Disabled.
    unsigned state = 0;
    if (highlighted_) {
        state |= static_cast<unsigned>(UIControlState::Highlighted);
    }
    if (!enabled_) {
        state |= static_cast<unsigned>(UIControlState::Disabled);
    }
    if (selected_) {
        state |= static_cast<unsigned>(UIControlState::Selected);
    }
    return static_cast<UIControlState>(state);
}

void UIControl::addTarget(std::weak_ptr<ActionTarget> target, std::string selector, UIControlEvents events) {
    const auto* wanted = target.lock().get();
    for (auto& entry : targets_) {
        // The same target with the same selector merges the new events into the existing entry
        // instead of adding a second one.
        if (entry.target.lock().get() == wanted && entry.selector == selector) {
            entry.events = entry.events | events;
            return;
        }
    }
    targets_.push_back({std::move(target), std::move(selector), events});
}

void UIControl::removeTarget(const ActionTarget* target, std::string_view selector, UIControlEvents events) {
    for (auto& entry : targets_) {
        // An empty selector matches every selector of that target. Only the given event bits are
        // cleared, so the entry's other events remain.
        if (entry.target.lock().get() == target && (selector.empty() || entry.selector == selector)) {
            entry.events =
                static_cast<UIControlEvents>(static_cast<unsigned>(entry.events) & ~static_cast<unsigned>(events));
        }
    }
    // Drops every entry left with no events, including entries that had none before.
    std::erase_if(targets_, [](const TargetAction& entry) { return static_cast<unsigned>(entry.events) == 0; });
}

std::vector<std::shared_ptr<ActionTarget>> UIControl::allTargets() const {
    std::vector<std::shared_ptr<ActionTarget>> targets;
    for (const auto& entry : targets_) {
        auto target = entry.target.lock();
        // Expired targets are skipped, and a target registered under several selectors appears
        // once.
        if (target && std::find(targets.begin(), targets.end(), target) == targets.end()) {
            targets.push_back(std::move(target));
        }
    }
    return targets;
}

std::vector<std::string> UIControl::actionsForTarget(const ActionTarget* target, UIControlEvents events) const {
    std::vector<std::string> actions;
    for (const auto& entry : targets_) {
        // Any shared event bit counts as a match.
        if (entry.target.lock().get() == target && intersects(entry.events, events)) {
            actions.push_back(entry.selector);
        }
    }
    return actions;
}

UIControlEvents UIControl::allControlEvents() const {
    unsigned events = 0;
    for (const auto& entry : targets_) {
        events |= static_cast<unsigned>(entry.events);
    }
    return static_cast<UIControlEvents>(events);
}

void UIControl::sendActionsForControlEvents(UIControlEvents events, const UIEvent* event) {
    // A target's action may remove this control from its parent, so a strong reference is held
    // until return.
    const auto keepAlive = weak_from_this().lock();
    // Iterates a copy, so adding or removing targets from inside an action cannot break the loop;
    // those changes apply from the next send.
    const auto targets = targets_;
    for (const auto& entry : targets) {
        if (!intersects(entry.events, events)) {
            continue;
        }
        if (auto target = entry.target.lock()) {
            sendAction(entry.selector, target, event);
        }
    }
}

void UIControl::sendAction(std::string_view selector, const std::shared_ptr<ActionTarget>& target,
                           const UIEvent* event) {
    // The hook sees the selector before the target does, whether or not the target handles it.
    if (const auto& hook = actionHook()) {
        hook(selector);
    }
    target->performAction(selector, *this, event);
}

bool UIControl::installActionHook(ActionHook hook) {
    // Only one hook at a time: a second install returns false until removeActionHook runs.
    if (actionHook()) {
        return false;
    }
    actionHook() = std::move(hook);
    return true;
}

void UIControl::removeActionHook() { actionHook() = nullptr; }

std::shared_ptr<UITouch> UIControl::trackedTouchIn(const UITouchSet& touches) const {
    // Matches the tracked touch by pointer identity.
    const auto found = std::find(touches.begin(), touches.end(), trackedTouch_);
    return found != touches.end() ? *found : nullptr;
}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    // Ignored when disabled or already tracking. Only the first touch is used, and a false
    // beginTracking leaves the control untracked and not highlighted.
    if (!enabled_ || trackedTouch_ || touches.empty()) {
        return;
    }
    const auto keepAlive = weak_from_this().lock();
    const auto& touch = touches.front();
    if (!beginTracking(*touch, event)) {
        return;
    }
    trackedTouch_ = touch;
    touchInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEvents::TouchDown, &event);
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    const auto touch = trackedTouchIn(touches);
    if (!touch) {
        return;
    }
    // The highlight follows whether the touch is currently inside.
    touchInside_ = pointInside(touch->locationInView(this), &event);
    setHighlighted(touchInside_);
    continueTracking(*touch, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    const auto touch = trackedTouchIn(touches);
    if (!touch) {
        return;
    }
    const auto keepAlive = weak_from_this().lock();
    touchInside_ = pointInside(touch->locationInView(this), &event);
    // The tracked touch is cleared before endTracking and the actions run.
    trackedTouch_.reset();
    setHighlighted(false);
    endTracking(*touch, event);
    // Inside or outside is decided by the touch's final position.
    sendActionsForControlEvents(touchInside_ ? UIControlEvents::TouchUpInside : UIControlEvents::TouchUpOutside,
                                &event);
}

void UIControl::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    // A cancel sends TouchCancel without checking where the touch is.
    if (!trackedTouchIn(touches)) {
        return;
    }
    const auto keepAlive = weak_from_this().lock();
    trackedTouch_.reset();
    setHighlighted(false);
    cancelTracking(event);
    sendActionsForControlEvents(UIControlEvents::TouchCancel, &event);
}

bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // A single-tap, single-touch recognizer attached to another view is refused, so the control
    // keeps the touch. Multi-tap recognizers, and those on the control itself, may begin.
    const auto* tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
    const bool singleTapAround = tap != nullptr && tap->numberOfTapsRequired() == 1 &&
                                 tap->numberOfTouchesRequired() == 1 && tap->view().get() != this;
    return !singleTapAround;
}

// By default every touch is accepted.
bool UIControl::beginTracking(const UITouch&, const UIEvent&) { return true; }

void UIControl::continueTracking(const UITouch&, const UIEvent&) {}

void UIControl::endTracking(const UITouch&, const UIEvent&) {}

void UIControl::cancelTracking(const UIEvent&) {}

void UIControl::stateDidChange() {}

}  // namespace platform

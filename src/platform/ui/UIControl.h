#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ActionTarget.h"
#include "platform/ui/UIView.h"

namespace platform {

// Bit flags; a control's state is Normal or a combination of the others.
enum class UIControlState : unsigned {
    Normal = 0,
    Highlighted = 1U << 0,
    Disabled = 1U << 1,
    Selected = 1U << 2,
};

// Bit flags.
enum class UIControlEvents : unsigned {
    TouchDown = 1U << 0,
    TouchUpInside = 1U << 6,
    TouchUpOutside = 1U << 7,
    TouchCancel = 1U << 8,
    ValueChanged = 1U << 12,
    AllEvents = 0xFFFFFFFFU,
};

constexpr UIControlState operator|(UIControlState a, UIControlState b) {
    return static_cast<UIControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr UIControlEvents operator|(UIControlEvents a, UIControlEvents b) {
    return static_cast<UIControlEvents>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Whether the two share a flag.
constexpr bool intersects(UIControlEvents a, UIControlEvents b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// A view that turns touches into actions for targets. It tracks its first finger: touch-down
// highlights it and sends TouchDown; the highlight follows the finger in and out of the bounds; the
// lift sends TouchUpInside or TouchUpOutside (by the bounds, without a margin); a touch taken by a
// gesture recognizer sends TouchCancel. A disabled control takes touches and does nothing with them.
//
// Every action goes through the one virtual step sendAction, which first tells the process-wide
// action hook (the app's action log) the action's selector, then delivers it.
class UIControl : public UIView {
public:
    using ActionHook = std::function<void(std::string_view selector)>;

    UIControl() = default;
    explicit UIControl(Rect frame) : UIView(frame) {}

    std::string_view className() const override { return "UIControl"; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    UIControlState state() const;
    bool isTracking() const { return trackedTouch_ != nullptr; }
    bool isTouchInside() const { return touchInside_; }

    // Adding the same target and selector again adds the events to the ones it has.
    void addTarget(std::weak_ptr<ActionTarget> target, std::string selector, UIControlEvents events);
    // Removes the events from the target's actions (an empty selector means all of them); an action
    // left with no event goes.
    void removeTarget(const ActionTarget* target, std::string_view selector, UIControlEvents events);
    std::vector<std::shared_ptr<ActionTarget>> allTargets() const;
    std::vector<std::string> actionsForTarget(const ActionTarget* target, UIControlEvents events) const;
    UIControlEvents allControlEvents() const;

    // Sends, in the order they were added, the actions of live targets registered for any of
    // `events`.
    void sendActionsForControlEvents(UIControlEvents events, const UIEvent* event = nullptr);
    virtual void sendAction(std::string_view selector, const std::shared_ptr<ActionTarget>& target,
                            const UIEvent* event);

    // Installs the hook that sees every action's selector before it is delivered. Only the first
    // installation holds; answers whether this one did.
    static bool installActionHook(ActionHook hook);
    static void removeActionHook();

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

    // A single tap recognized by a view around the control does not take the control's touches.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    // Answering false ignores the touch: no highlight, no events.
    virtual bool beginTracking(const UITouch& touch, const UIEvent& event);
    virtual void continueTracking(const UITouch& touch, const UIEvent& event);
    // Before TouchUpInside/TouchUpOutside is sent.
    virtual void endTracking(const UITouch& touch, const UIEvent& event);
    virtual void cancelTracking(const UIEvent& event);
    // After any change of enabled, highlighted or selected.
    virtual void stateDidChange();

private:
    struct TargetAction {
        std::weak_ptr<ActionTarget> target;
        std::string selector;
        UIControlEvents events;
    };

    std::shared_ptr<UITouch> trackedTouchIn(const UITouchSet& touches) const;

    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool touchInside_ = false;
    std::shared_ptr<UITouch> trackedTouch_;
    std::vector<TargetAction> targets_;
};

}  // namespace platform

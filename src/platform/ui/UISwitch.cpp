/*
 * Pins the control to its fixed size whatever frame it gets, and flips its state when tracking
 * ends with the finger still inside, sending ValueChanged.
 */
#include "platform/ui/UISwitch.h"

#include "platform/ui/UIEvent.h"

namespace platform {

UISwitch::UISwitch() : UIControl(Rect(0, 0, kWidth, kHeight)) {}

UISwitch::UISwitch(Rect frame) : UIControl(Rect(frame.origin, Size{kWidth, kHeight})) {}

void UISwitch::setFrame(Rect frame) { UIControl::setFrame(Rect(frame.origin, Size{kWidth, kHeight})); }

void UISwitch::setOn(bool on) { assignVisible(on_, on); }

void UISwitch::setOn(bool on, bool) { setOn(on); }

void UISwitch::endTracking(const UITouch& touch, const UIEvent& event) {
    // A lift outside leaves the state unchanged and sends nothing.
    if (!pointInside(touch.locationInView(this), &event)) {
        return;
    }
    setOn(!on_);
    sendActionsForControlEvents(UIControlEvents::ValueChanged, &event);
}

}  // namespace platform

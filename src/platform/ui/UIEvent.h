#pragma once

#include <memory>

#include "platform/runtime/Clock.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UITouch.h"

namespace platform {

// The touches of one moment: those that changed and those that stayed still.
class UIEvent {
public:
    UIEvent(TimePoint timestamp, UITouchSet touches) : timestamp_(timestamp), touches_(std::move(touches)) {}

    TimePoint timestamp() const { return timestamp_; }
    const UITouchSet& allTouches() const { return touches_; }
    UITouchSet touchesForView(const UIView* view) const {
        UITouchSet found;
        for (const auto& touch : touches_) {
            if (touch->view().get() == view) {
                found.push_back(touch);
            }
        }
        return found;
    }

private:
    TimePoint timestamp_;
    UITouchSet touches_;
};

}  // namespace platform

/*
 * Each touch method hands the touches to nextResponder, and the chain ends silently where that
 * returns null. The window hooks do nothing by default and are there to be overridden.
 */
#include "platform/ui/UIResponder.h"

namespace platform {

void UIResponder::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) {
        next->touchesBegan(touches, event);
    }
}

void UIResponder::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) {
        next->touchesMoved(touches, event);
    }
}

void UIResponder::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) {
        next->touchesEnded(touches, event);
    }
}

void UIResponder::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    if (auto next = nextResponder()) {
        next->touchesCancelled(touches, event);
    }
}

void UIResponder::didBecomeRootViewController(UIWindow&) {}

void UIResponder::didStopBeingRootViewController(UIWindow&) {}

void UIResponder::rootWindowDidBecomeVisible(UIWindow&) {}

}  // namespace platform

/*
 * Converts a touch's stored window-coordinate points into a view's coordinates, and returns the
 * gesture recognizers that are still alive out of the weak references the touch keeps.
 */
#include "platform/ui/UITouch.h"

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

Point UITouch::inView(Point windowPoint, const UIView* view) const {
    if (view == nullptr) {
        return windowPoint;
    }
    // Passes the window the touch belongs to, or null once that window is gone.
    return view->convertPointFromView(windowPoint, window_.lock().get());
}

Point UITouch::locationInView(const UIView* view) const { return inView(location_, view); }

Point UITouch::previousLocationInView(const UIView* view) const { return inView(previousLocation_, view); }

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> alive;
    for (const auto& recognizer : recognizers_) {
        if (auto held = recognizer.lock()) {
            alive.push_back(std::move(held));
        }
    }
    return alive;
}

}  // namespace platform

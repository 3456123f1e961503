#pragma once

#include <memory>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/runtime/Clock.h"

namespace platform {

class UIGestureRecognizer;
class UIView;
class UIWindow;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// A touch-down continues a run of taps when it comes at most this many seconds after the last
// lift-off and at most this many points from it.
inline constexpr double kMultipleTapInterval = 0.3;
inline constexpr double kMultipleTapDistance = 10;

// One finger on the screen, from touch-down to lift-off. Made and updated by the window; the view
// it first landed on keeps receiving it wherever the finger goes. The touch refers to its view and
// recognizers without owning them: they hold the touch while they track it, and a touch that never
// ends must not keep them, its window and itself alive for good.
class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    // Clock time of the latest change.
    TimePoint timestamp() const { return timestamp_; }
    // 1 for a single tap; one more for each touch-down close in time and place to the one before.
    int tapCount() const { return tapCount_; }
    // Null once the view is gone.
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    // The gesture recognizers that receive this touch, fixed when it began.
    // Those still alive.
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // In the coordinates of `view`; in the window's when `view` is null.
    Point locationInView(const UIView* view) const;
    Point previousLocationInView(const UIView* view) const;

private:
    friend class UIWindow;

    Point inView(Point windowPoint, const UIView* view) const;

    UITouchPhase phase_ = UITouchPhase::Began;
    TimePoint timestamp_ = 0;
    int tapCount_ = 1;
    Point location_;
    Point previousLocation_;
    Point startLocation_;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
    // Set once a recognizer that cancels touches in its view has taken this touch.
    bool cancelledForView_ = false;
    bool viewSawBegan_ = false;
    bool viewSawCancel_ = false;
};

}  // namespace platform

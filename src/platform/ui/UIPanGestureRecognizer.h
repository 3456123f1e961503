#pragma once

#include <limits>

#include "platform/runtime/Clock.h"
#include "platform/ui/UIGestureRecognizer.h"

namespace platform {

// Recognizes fingers moving together: it begins once their centre has moved kPanThreshold points
// from where it started, changes with every move after that, and ends when too few fingers are left.
// The translation counts from the first touch-down (the threshold included), and a finger added or
// lifted on the way does not make it jump.
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr double kPanThreshold = 10;

    using UIGestureRecognizer::UIGestureRecognizer;

    std::string_view className() const override { return "UIPanGestureRecognizer"; }

    std::size_t minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(std::size_t touches) { minimumTouches_ = touches; }
    std::size_t maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(std::size_t touches) { maximumTouches_ = touches; }

    // In `view`'s coordinates (the window's when null).
    Point translationInView(const UIView* view) const;
    void setTranslation(Point translation, const UIView* view);
    // Points per second of the latest move, by the touches' clock times; zero when no time passed.
    Point velocityInView(const UIView* view) const;

protected:
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    void followFingerChange(Point centroidBefore);

    std::size_t minimumTouches_ = 1;
    std::size_t maximumTouches_ = std::numeric_limits<std::size_t>::max();
    // The window point the translation counts from: translation = centroid - origin.
    Point origin_;
    Point previousCentroid_;
    TimePoint lastMoveTime_ = 0;
    Point velocity_;
};

}  // namespace platform

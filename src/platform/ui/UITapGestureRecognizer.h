#pragma once

#include <utility>
#include <vector>

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITouch.h"

namespace platform {

// Recognizes, at the lift-off of its last tap, a run of taps with a number of fingers each. A
// finger that moves more than kMultipleTapDistance from where it landed, or one finger too many,
// fails the run; a tap that comes more than kMultipleTapInterval after the last one, or further
// than kMultipleTapDistance from it, starts a new run.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;

    std::string_view className() const override { return "UITapGestureRecognizer"; }

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches; }

protected:
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int tapsSoFar_ = 0;
    std::size_t mostFingersInTap_ = 0;
    // Where each finger of the tap under way landed, in window coordinates.
    std::vector<std::pair<const UITouch*, Point>> landings_;
    TimePoint lastLiftTime_ = 0;
    Point lastTapLocation_;
};

}  // namespace platform

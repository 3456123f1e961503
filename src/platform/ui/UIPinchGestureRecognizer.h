#pragma once

#include "platform/ui/UIGestureRecognizer.h"

namespace platform {

// Recognizes two fingers moving apart or together: it begins once the distance between them has
// changed by kPinchThreshold points and ends when one of them lifts. Further fingers are ignored.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr double kPinchThreshold = 3;

    using UIGestureRecognizer::UIGestureRecognizer;

    std::string_view className() const override { return "UIPinchGestureRecognizer"; }

    // The distance between the fingers now over the distance when the scale was last set (1 at the
    // start), times the scale set then.
    double scale() const;
    void setScale(double scale);

protected:
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    double fingerDistance() const;

    bool measuring_ = false;
    double startDistance_ = 0;
    double baseDistance_ = 0;
    double currentDistance_ = 0;
    double baseScale_ = 1;
};

}  // namespace platform

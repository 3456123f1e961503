#pragma once

#include "platform/ui/UIGestureRecognizer.h"

namespace platform {

// Recognizes two fingers turning around each other: it begins once the line between them has
// turned by kRotationThreshold radians and ends when one of them lifts. Further fingers are ignored.
class UIRotationGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr double kRotationThreshold = 0.05;

    using UIGestureRecognizer::UIGestureRecognizer;

    std::string_view className() const override { return "UIRotationGestureRecognizer"; }

    // Radians turned since the rotation was last set (0 at the start), plus the rotation set then;
    // positive is clockwise on screen.
    double rotation() const { return baseRotation_ + turnedSinceBase_; }
    void setRotation(double rotation);

protected:
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    double fingerAngle() const;

    bool measuring_ = false;
    double lastAngle_ = 0;
    double turnedInAll_ = 0;
    double turnedSinceBase_ = 0;
    double baseRotation_ = 0;
};

}  // namespace platform

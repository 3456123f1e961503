#pragma once

#include "platform/ui/UIControl.h"

namespace platform {

// A value between a minimum and a maximum, chosen with a thumb along a track that spans the
// bounds' width. A touch that lands on the thumb (kThumbSide square, widened to the bounds' height)
// drags it: the value moves with the finger's horizontal travel, linearly, the thumb's centre going
// from kThumbSide / 2 to width − kThumbSide / 2. A continuous slider sends ValueChanged at every
// change while dragging, another one once at the lift when the value changed; the lift then sends
// TouchUpInside or TouchUpOutside. Touches that land beside the thumb are ignored.
class UISlider : public UIControl {
public:
    static constexpr double kThumbSide = 30;

    UISlider() = default;
    explicit UISlider(Rect frame) : UIControl(frame) {}

    std::string_view className() const override { return "UISlider"; }

    double value() const { return value_; }
    // Clamped to the limits. No action is sent; animated moves take effect at once.
    void setValue(double value);
    void setValue(double value, bool animated);
    double minimumValue() const { return minimumValue_; }
    // Raises the maximum when needed and clamps the value.
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximumValue_; }
    // Lowers the minimum when needed and clamps the value.
    void setMaximumValue(double maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // Where the thumb is drawn, in the bounds' coordinates.
    Rect thumbRect() const;

    // A pan recognized around the slider does not take the thumb's touches.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    bool beginTracking(const UITouch& touch, const UIEvent& event) override;
    void continueTracking(const UITouch& touch, const UIEvent& event) override;
    void endTracking(const UITouch& touch, const UIEvent& event) override;

private:
    double trackLength() const;

    double value_ = 0;
    double minimumValue_ = 0;
    double maximumValue_ = 1;
    bool continuous_ = true;
    double valueAtTouchDown_ = 0;
    double fingerXAtTouchDown_ = 0;
};

}  // namespace platform

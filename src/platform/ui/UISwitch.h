#pragma once

#include "platform/ui/UIControl.h"

namespace platform {

// An on/off switch of the platform's fixed size (kWidth × kHeight points, whatever frame it is
// given). A touch lifted inside it flips it and sends ValueChanged, then TouchUpInside.
class UISwitch : public UIControl {
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;

    UISwitch();
    explicit UISwitch(Rect frame);

    std::string_view className() const override { return "UISwitch"; }

    // Keeps the origin; the size stays the switch's own.
    void setFrame(Rect frame) override;

    bool isOn() const { return on_; }
    // No action is sent; animated changes take effect at once.
    void setOn(bool on);
    void setOn(bool on, bool animated);

protected:
    void endTracking(const UITouch& touch, const UIEvent& event) override;

private:
    bool on_ = false;
};

}  // namespace platform

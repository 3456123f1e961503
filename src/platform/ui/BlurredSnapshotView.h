#pragma once

#include <memory>

#include "platform/ui/UIView.h"

namespace platform {

// A backdrop that shows its source view's tree as it looks beneath it (without this view and what
// lies above it), blurred by blurRadius points; the renderer draws it. A radius of 0 shows no
// picture, only the background colour. It takes the touches that land on it and does nothing
// with them.
class BlurredSnapshotView : public UIView {
public:
    using UIView::UIView;

    std::string_view className() const override { return "BlurredSnapshotView"; }

    std::shared_ptr<UIView> source() const { return source_.lock(); }
    void setSource(const std::shared_ptr<UIView>& source) {
        source_ = source;
        setNeedsDisplay();
    }
    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double radius) { assignVisible(blurRadius_, radius); }
    bool isBlurred() const { return blurRadius_ > 0 && !source_.expired(); }

    void touchesBegan(const UITouchSet&, const UIEvent&) override {}
    void touchesMoved(const UITouchSet&, const UIEvent&) override {}
    void touchesEnded(const UITouchSet&, const UIEvent&) override {}
    void touchesCancelled(const UITouchSet&, const UIEvent&) override {}

private:
    std::weak_ptr<UIView> source_;
    double blurRadius_ = 0;
};

}  // namespace platform

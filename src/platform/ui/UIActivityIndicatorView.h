#pragma once

#include "platform/ui/UIView.h"

namespace platform {

enum class UIActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinning wheel. The renderer spins it while it is animating; while stopped it is hidden when
// hidesWhenStopped (the default).
class UIActivityIndicatorView : public UIView {
public:
    // Sized by the style: 37 × 37 points for WhiteLarge, 20 × 20 for the others, at the origin.
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);

    std::string_view className() const override { return "UIActivityIndicatorView"; }

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

private:
    UIActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace platform

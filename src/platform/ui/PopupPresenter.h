#pragma once

#include <functional>
#include <memory>

#include "platform/ui/BlurredSnapshotView.h"
#include "platform/ui/UIViewController.h"

namespace platform {

// Shows one screen at a time as a popup over its presenting screen: the popup's view, at the size
// it sets itself, centred in the presenter's view, above a backdrop that covers the whole of that
// view. The backdrop is a BlurredSnapshotView: a blurred picture of the presenter's screen when
// blurring is on, else a dimming layer. The backdrop takes the touches that land on it and does
// nothing with them; closing the popup is the presenter's own decision (dismissPopup).
//
// Presenting puts the backdrop and the popup's view into the presenter's view at once (fading them
// in over kTransitionDuration when animated) and runs the popup's will-appear step; its did-appear
// step and the completion follow when the fade is over. Dismissing makes shownPopup none and runs
// the will-disappear step at once and fades the views out (their alpha is 0 at once, so touches
// pass again); when the fade is over they leave the presenter's view, then the did-disappear step
// and the completion run. Without animation everything happens at once.
class PopupPresenter {
public:
    static constexpr double kTransitionDuration = 0.35;
    static constexpr double kBlurRadius = 12;
    static constexpr double kDimmingAlpha = 0.5;

    explicit PopupPresenter(std::weak_ptr<UIViewController> presenter);
    PopupPresenter(const PopupPresenter&) = delete;
    PopupPresenter& operator=(const PopupPresenter&) = delete;

    bool usesBlurredBackground() const { return usesBlur_; }
    // For the popups presented from now on.
    void setUsesBlurredBackground(bool blurred) { usesBlur_ = blurred; }

    // Nothing happens (answers false) while another popup is shown, or without a presenter.
    bool presentPopup(std::shared_ptr<UIViewController> popup, bool animated, std::function<void()> completion = {});
    // Without a popup shown nothing happens, not even the completion.
    void dismissPopup(bool animated, std::function<void()> completion = {});
    // None when no popup is shown.
    std::shared_ptr<UIViewController> shownPopup() const { return *shown_; }
    std::shared_ptr<BlurredSnapshotView> backdrop() const { return backdrop_; }

private:
    std::weak_ptr<UIViewController> presenter_;
    bool usesBlur_ = false;
    // Shared with the end of a dismissal, which leaves alone a popup shown again in the meantime.
    std::shared_ptr<std::shared_ptr<UIViewController>> shown_ = std::make_shared<std::shared_ptr<UIViewController>>();
    std::shared_ptr<BlurredSnapshotView> backdrop_;
};

}  // namespace platform

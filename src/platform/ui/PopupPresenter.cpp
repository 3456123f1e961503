/*
 * Shows one popup screen at a time over a presenter's view and removes it. Both paths use the
 * transition helper, which fades or applies the alpha change and then runs the follow-up step. The
 * shown popup sits in a shared cell, so a dismissal's end can tell whether that popup was
 * presented again during the fade.
 */
#include "platform/ui/PopupPresenter.h"

#include <utility>

namespace platform {
namespace {

// Runs `changes` as an animation of kTransitionDuration, or at once, and `after` when it is over.
void transition(bool animated, const std::function<void()>& changes, std::function<void()> after) {
    // Without animation the follow-up runs right after the changes, in the same call.
    if (!animated) {
        changes();
        after();
        return;
    }
    UIView::animateWithDuration(PopupPresenter::kTransitionDuration, changes,
                                [after = std::move(after)](bool) { after(); });
}

}  // namespace

PopupPresenter::PopupPresenter(std::weak_ptr<UIViewController> presenter) : presenter_(std::move(presenter)) {}

bool PopupPresenter::presentPopup(std::shared_ptr<UIViewController> popup, bool animated,
                                  std::function<void()> completion) {
    const auto presenter = presenter_.lock();
    if (!presenter || !popup || *shown_) {
        return false;
    }
    const auto host = presenter->view();
    const Rect area = host->bounds();
    backdrop_ = std::make_shared<BlurredSnapshotView>(area);
    if (usesBlur_) {
        backdrop_->setSource(host);
        backdrop_->setBlurRadius(kBlurRadius);
    } else {
        backdrop_->setBackgroundColor(UIColor::black().withAlpha(kDimmingAlpha));
    }
    *shown_ = popup;
    const auto popupView = popup->view();
    popupView->setCenter({area.midX(), area.midY()});
    // The backdrop goes in first so the popup's view lies above it.
    host->addSubview(backdrop_);
    host->addSubview(popupView);
    popup->viewWillAppear(animated);
    if (animated) {
        backdrop_->setAlpha(0);
        popupView->setAlpha(0);
    }
    // A local copy, so the fade keeps animating this backdrop even if backdrop_ changes before it
    // ends.
    const auto backdrop = backdrop_;
    transition(
        animated,
        [backdrop, popupView] {
            backdrop->setAlpha(1);
            popupView->setAlpha(1);
        },
        [popup, animated, completion = std::move(completion)] {
            popup->viewDidAppear(animated);
            if (completion) {
                completion();
            }
        });
    return true;
}

void PopupPresenter::dismissPopup(bool animated, std::function<void()> completion) {
    if (!*shown_) {
        return;
    }
    // Both are cleared before the fade, so shownPopup is none during will-disappear and a new
    // popup may be presented while this one fades out.
    const auto popup = std::exchange(*shown_, nullptr);
    const auto backdrop = std::exchange(backdrop_, nullptr);
    const auto popupView = popup->view();
    popup->viewWillDisappear(animated);
    transition(
        animated,
        [backdrop, popupView] {
            backdrop->setAlpha(0);
            popupView->setAlpha(0);
        },
        [popup, popupView, backdrop, animated, shown = std::weak_ptr(shown_), completion = std::move(completion)] {
            const auto current = shown.lock();
            // With the PopupPresenter gone, or another popup now shown, the view leaves and gets
            // alpha 1 back, because an unanimated presentation sets no alpha; if this same popup
            // was presented again, its view stays.
            if (!current || *current != popup) {
                popupView->removeFromSuperview();
                popupView->setAlpha(1);
            }
            backdrop->removeFromSuperview();
            popup->viewDidDisappear(animated);
            if (completion) {
                completion();
            }
        });
}

}  // namespace platform

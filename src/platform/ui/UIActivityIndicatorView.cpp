/*
 * Keeps the spinner's animating flag and its visibility in step.
 */
#include "platform/ui/UIActivityIndicatorView.h"

namespace platform {

namespace {

double sideFor(UIActivityIndicatorViewStyle style) {
    return style == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}

}  // namespace

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
    // Starts hidden, as it is stopped and hidesWhenStopped is true.
    setHidden(true);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    assignVisible(style_, style);
}

void UIActivityIndicatorView::startAnimating() {
    assignVisible(animating_, true);
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    assignVisible(animating_, false);
    if (hidesWhenStopped_) {
        setHidden(true);
    }
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Turning the option off never unhides a stopped spinner; only startAnimating does.
    if (hides && !animating_) {
        setHidden(true);
    }
}

}  // namespace platform

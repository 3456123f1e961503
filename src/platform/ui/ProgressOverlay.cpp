/*
 * Builds the overlay's box, spinner and label, moves the overlay in and out of its host view, and
 * sizes the box from a rough text-width estimate. show and hide both bump a change counter that
 * the end of a hide's fade checks, so a show or hide in the meantime keeps that fade from removing
 * the overlay.
 */
#include "platform/ui/ProgressOverlay.h"

#include <algorithm>

namespace platform {
namespace {

constexpr double kMargin = 20;
constexpr double kLineGap = 8;
constexpr double kLabelHeight = 20;
constexpr double kMinimumBezelWidth = 100;
constexpr UIFont kLabelFont{16, true};
// Rough widths for sizing the box before the renderer measures the text: CJK and other non-ASCII
// characters are about as wide as the font is tall, ASCII about half.
constexpr double kWideCharacterWidth = 1.0;
constexpr double kNarrowCharacterWidth = 0.55;

double estimatedTextWidth(const std::string& text, double pointSize) {
    double width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            width += kNarrowCharacterWidth * pointSize;
        } else if ((byte & 0xC0) != 0x80) {
            width += kWideCharacterWidth * pointSize;
        }
    }
    return width;
}

}  // namespace

ProgressOverlay::ProgressOverlay(const std::shared_ptr<UIView>& view)
    : ProgressOverlay(view ? Rect(Point{}, view->bounds().size) : Rect()) {
    host_ = view;
}

ProgressOverlay::ProgressOverlay(Rect frame) : UIView(frame) {
    setHidden(true);
    buildContent();
}

void ProgressOverlay::buildContent() {
    bezel_ = std::make_shared<UIView>();
    bezel_->setBackgroundColor(UIColor::black().withAlpha(0.8));
    bezel_->setCornerRadius(10);
    spinner_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setUserInteractionEnabled(false);
    label_ = std::make_shared<UILabel>();
    label_->setFont(kLabelFont);
    label_->setTextColor(UIColor::white());
    label_->setTextAlignment(NSTextAlignment::Center);
    label_->setAdjustsFontSizeToFitWidth(true);
    bezel_->addSubview(spinner_);
    bezel_->addSubview(label_);
}

// Not from the constructor: a view gets its subviews' superview link only once it is shared.
void ProgressOverlay::attachBezel() {
    if (bezel_->superview().get() != this) {
        addSubview(bezel_);
    }
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated) {
    if (!view) {
        return nullptr;
    }
    auto overlay = std::make_shared<ProgressOverlay>(view);
    overlay->show(animated);
    return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::HUDForView(const UIView& view) {
    const auto& subviews = view.subviews();
    // Walks from the last subview, the top-most, and skips overlays whose hide has begun, since
    // shown_ is false from the start of a fade-out.
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(*subview);
        if (overlay && overlay->isShown()) {
            return overlay;
        }
    }
    return nullptr;
}

bool ProgressOverlay::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated) {
    const auto overlay = view ? HUDForView(*view) : nullptr;
    if (!overlay) {
        return false;
    }
    overlay->hide(animated);
    return true;
}

void ProgressOverlay::setLabelText(std::string text) {
    label_->setText(std::move(text));
    setNeedsLayout();
}

void ProgressOverlay::show(bool animated) {
    auto view = superview();
    // The current superview wins over the view the overlay was made for; with neither, the call
    // does nothing.
    if (!view) {
        view = host_.lock();
    }
    if (!view) {
        return;
    }
    host_ = view;
    ++visibilityChanges_;
    attachBezel();
    view->addSubview(shared_from_this());
    setFrame(Rect(view->bounds().origin, view->bounds().size));
    setHidden(false);
    spinner_->startAnimating();
    shown_ = true;
    setNeedsLayout();
    if (animated) {
        setAlpha(0);
        UIView::animateWithDuration(kFadeDuration, [this] { setAlpha(1); });
    } else {
        // An explicit alpha of 1 undoes the 0 that an earlier hide left.
        setAlpha(1);
    }
}

void ProgressOverlay::hide(bool animated) {
    if (!shown_) {
        return;
    }
    shown_ = false;
    const std::uint64_t hiding = ++visibilityChanges_;
    if (!animated) {
        setAlpha(0);
        finishHiding();
        return;
    }
    // Weak, so a pending fade does not keep the overlay alive; the end finishes only if no show or
    // hide came after, which `hiding` records.
    std::weak_ptr<UIView> weakSelf = weak_from_this();
    UIView::animateWithDuration(
        kFadeDuration, [this] { setAlpha(0); },
        [weakSelf, hiding](bool) {
            const auto self = std::static_pointer_cast<ProgressOverlay>(weakSelf.lock());
            if (self && self->visibilityChanges_ == hiding) {
                self->finishHiding();
            }
        });
}

void ProgressOverlay::finishHiding() {
    // Keeps this overlay alive, since leaving its superview may drop the last owner before the
    // delegate is told.
    const auto keepAlive = shared_from_this();
    spinner_->stopAnimating();
    setHidden(true);
    removeFromSuperview();
    if (const auto listener = delegate_.lock()) {
        listener->hudWasHidden(*this);
    }
}

void ProgressOverlay::layoutSubviews() {
    UIView::layoutSubviews();
    const Size area = bounds().size;
    const Size spinner = spinner_->frame().size;
    const bool hasText = !label_->text().empty();
    const double widest = hasText ? estimatedTextWidth(label_->text(), kLabelFont.pointSize) : spinner.width;
    // At least 100 and at most the area less both margins: "Loading" at 16 points is 7 × 8.8 =
    // 61.6, plus 40 gives 101.6, under 280 in a 320-wide area; without text the spinner's 37 gives
    // 77, raised to 100.
    const double bezelWidth =
        std::min(std::max(kMinimumBezelWidth, widest + 2 * kMargin), std::max(0.0, area.width - 2 * kMargin));
    // With the 37-point large spinner this is 20 + 37 + 20 = 77 without text and 105 with it.
    const double bezelHeight = kMargin + spinner.height + (hasText ? kLineGap + kLabelHeight : 0) + kMargin;
    bezel_->setFrame({bounds().origin.x + (area.width - bezelWidth) / 2,
                      bounds().origin.y + (area.height - bezelHeight) / 2, bezelWidth, bezelHeight});
    spinner_->setFrame({(bezelWidth - spinner.width) / 2, kMargin, spinner.width, spinner.height});
    label_->setFrame({kMargin, kMargin + spinner.height + kLineGap, std::max(0.0, bezelWidth - 2 * kMargin),
                      hasText ? kLabelHeight : 0});
    label_->setHidden(!hasText);
}

}  // namespace platform

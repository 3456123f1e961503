/*
 * Gives any plain UIImageView the same tap-to-zoom without subclassing. One shared target receives
 * the taps of every view: canClickIt adds one ExtensionTap per view, and its tapIt leads to
 * showImage. showImage records where the view lay, covers the key window with a ZoomBackground
 * that holds the tapped view and the copy, and grows the copy. A tap on the background runs
 * hideImage, which shrinks the copy to the recorded place and restores the tapped view through the
 * background. The recorded rect is one for the whole process, so the latest showImage sets the
 * place that the next shrink returns to.
 */
#include "ui/UIImageView+Click.h"

#include <algorithm>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "ui/ZoomBackground.h"

namespace velorin {
namespace {

using platform::Rect;
using platform::UIView;

// Where the view lay when it was tapped, for the shrink.
Rect& recordedRect() {
    // One rect for all views, overwritten by every showImage.
    static Rect rect;
    return rect;
}

// The extension's own tap, told apart from any other recognizer of the view.
class ExtensionTap : public platform::UITapGestureRecognizer {
public:
    using UITapGestureRecognizer::UITapGestureRecognizer;
};

bool hasExtensionTap(const platform::UIImageView& view) {
    const auto& recognizers = view.gestureRecognizers();
    return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& recognizer) {
        return dynamic_cast<const ExtensionTap*>(recognizer.get()) != nullptr;
    });
}

}  // namespace

// Created on the first call; every view's recognizers point at this one target.
std::shared_ptr<UIImageViewClick> UIImageViewClick::shared() {
    static const auto target = std::make_shared<UIImageViewClick>();
    return target;
}

// Senders that are not tap recognizers and unknown selectors give false; the event is not used.
bool UIImageViewClick::performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent*) {
    auto* recognizer = dynamic_cast<platform::UITapGestureRecognizer*>(&sender);
    if (recognizer == nullptr) {
        return false;
    }
    if (selector == "tapIt:") {
        tapIt(*recognizer);
        return true;
    }
    if (selector == "hideImage:") {
        hideImage(*recognizer);
        return true;
    }
    return false;
}

void UIImageViewClick::canClickIt(platform::UIImageView& view, bool) {
    // Only an ExtensionTap counts, so the view's other recognizers do not stop the tap from being
    // added, and repeated calls add just one.
    if (hasExtensionTap(view)) {
        return;
    }
    auto tap = std::make_shared<ExtensionTap>(shared(), "tapIt:");
    tap->setNumberOfTapsRequired(1);
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(tap);
}

void UIImageViewClick::tapIt(platform::UITapGestureRecognizer& recognizer) {
    if (const auto tapped = std::dynamic_pointer_cast<platform::UIImageView>(recognizer.view())) {
        showImage(*tapped);
    }
}

void UIImageViewClick::showImage(platform::UIImageView& view) {
    const platform::UIImagePtr picture = view.image();
    const auto window = platform::UIApplication::sharedApplication().keyWindow();
    // Zero width is refused because the height below divides by it.
    if (!picture || picture->size().width <= 0 || !window) {
        return;
    }
    const Rect screen = platform::UIScreen::mainScreen().bounds();
    // The view as a shared pointer, which is null if no shared_ptr owns it; the background keeps
    // it, so hideImage can show it again.
    auto background = std::make_shared<ZoomBackground>(Rect(0, 0, screen.size.width, screen.size.height),
                                                       view.weak_from_this().lock());
    // The colour stays at 0.5 and the background's alpha fades instead, from 0 here to 1 in the
    // grow.
    background->setBackgroundColor(platform::UIColor::rgba(0, 0, 0, 0.5));
    background->setAlpha(0);
    // Stored before the copy is built, because the copy starts from this rect.
    recordedRect() = view.convertRectToView(view.bounds(), window.get());
    auto copy = std::make_shared<platform::UIImageView>(recordedRect());
    copy->setImage(picture);
    copy->setTag(kEnlargedCopyTag);
    background->addSubview(copy);
    window->addSubview(background);
    // A tap anywhere on the background ends the zoom.
    background->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(shared(), "hideImage:"));
    const double width = screen.size.width;
    const double height = picture->size().height * width / picture->size().width;
    UIView::animateWithDuration(kGrowSeconds, [&] {
        view.setAlpha(0);
        copy->setFrame(Rect(0, (screen.size.height - height) / 2, width, height));
        background->setAlpha(1);
    });
}

void UIImageViewClick::hideImage(platform::UITapGestureRecognizer& recognizer) {
    // Only a ZoomBackground's tap is handled, since the completion needs its tappedView.
    const auto background = std::dynamic_pointer_cast<ZoomBackground>(recognizer.view());
    if (!background) {
        return;
    }
    const auto copy = background->viewWithTag(kEnlargedCopyTag);
    UIView::animateWithDuration(
        kShrinkSeconds,
        [&] {
            if (copy) {
                copy->setFrame(recordedRect());
            }
            background->setAlpha(0);
        },
        [weakBackground = std::weak_ptr<ZoomBackground>(background)](bool) {
            const auto zoom = weakBackground.lock();
            if (!zoom) {
                return;
            }
            // tappedView may be null when the view had no shared owner at the tap.
            if (const auto& tapped = zoom->tappedView()) {
                tapped->setAlpha(1);
            }
            zoom->removeFromSuperview();
        });
}

}  // namespace velorin

/*
 * Handles pinch, pan and double tap on the main image, with step sizes from pinchStepScale,
 * panStepTranslation and doubleTapScale. These are measured against oldFrame_, the image's frame
 * at load, and largeFrame_'s width. Pinch and pan act only while the gesture has begun or changed.
 * After applying a step, each resets its recognizer's scale or translation, so every call sees
 * only the change since the last one.
 */
#include "makeover/ImageZoom.h"
#include "makeover/ResultViewController.h"

namespace velorin {

namespace {

bool isUnderWay(const platform::UIGestureRecognizer& recognizer) {
    return recognizer.state() == platform::UIGestureRecognizerState::Began ||
           recognizer.state() == platform::UIGestureRecognizerState::Changed;
}

void scaleBy(platform::UIView& view, double scale) { view.setTransform(view.transform().scaled(scale, scale)); }

}  // namespace

void ResultViewController::pinchView(platform::UIPinchGestureRecognizer& recognizer) {
    const auto view = recognizer.view();
    if (!view || !isUnderWay(recognizer)) {
        return;
    }
    scaleBy(*view, pinchStepScale(recognizer.scale(), view->frame(), oldFrame_, largeFrame_.size.width));
    // Back to 1, so the next call's scale is relative to this step.
    recognizer.setScale(1);
    // When the scaled frame uncovers the normal frame, the image is centred in it again.
    if (uncoversNormalFrame(view->frame(), oldFrame_)) {
        view->setCenter({oldFrame_.size.width / 2, oldFrame_.size.height / 2});
    }
}

void ResultViewController::panView(platform::UIPanGestureRecognizer& recognizer) {
    const auto view = recognizer.view();
    if (!view || !isUnderWay(recognizer)) {
        return;
    }
    const auto superview = view->superview();
    const platform::Point step =
        panStepTranslation(recognizer.translationInView(superview.get()), view->frame(), oldFrame_);
    view->setCenter({view->center().x + step.x, view->center().y + step.y});
    recognizer.setTranslation({0, 0}, superview.get());
}

void ResultViewController::doubleClickImage() {
    // The image always returns to the centre of its normal frame.
    scaleBy(*imageView_, doubleTapScale(imageView_->frame(), oldFrame_));
    imageView_->setCenter({oldFrame_.size.width / 2, oldFrame_.size.height / 2});
}

}  // namespace velorin

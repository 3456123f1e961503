/*
 * Handles tap-to-focus on the camera preview. setfocusImage installs a hidden marker view and the
 * tap gesture. focus aims autofocus and exposure at the tapped spot and runs
 * layerAnimationWithPoint. The marker shrinks from double size, stays for a while after the
 * animation stops, then hides. Taps on the preview stay off from one tap until focusLayerNormal
 * turns them back on.
 */
#include "makeover/GPUCameraViewController.h"

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/CATransform3D.h"

namespace velorin {

namespace {

// The shrink takes 0.2 s and the marker lingers 0.5 s after it, so taps come back about 0.7 s
// after a tap.
constexpr double kMarkerShrinkSeconds = 0.2;
constexpr double kMarkerStaysSeconds = 0.5;

}  // namespace

void GPUCameraViewController::setfocusImage(const platform::UIImagePtr& marker) {
    if (!marker) {
        return;
    }
    // The gesture is added only with the first marker, so a later call swaps the marker without
    // adding a second recognizer.
    if (!focusLayer_) {
        cameraView_->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(self(), "focus:"));
    }
    auto markerView = std::make_shared<platform::UIImageView>(marker);
    markerView->setHidden(true);
    cameraView_->addSubview(markerView);
    focusLayer_ = std::move(markerView);
}

void GPUCameraViewController::focus(platform::UITapGestureRecognizer& tap) {
    // Taps come back only in focusLayerNormal. The marker animation runs before the early returns
    // below, so it still fires for them.
    cameraView_->setUserInteractionEnabled(false);
    const platform::Point point = tap.locationInView(cameraView_.get());
    layerAnimationWithPoint(point);
    const double width = cameraView_->bounds().size.width;
    const double height = cameraView_->bounds().size.height;
    const std::shared_ptr<platform::AVCaptureDevice>& device = videoCamera_->inputCamera();
    // A camera without these features shows the marker but keeps its focus.
    if (!device || !device->isFocusPointOfInterestSupported() ||
        !device->isFocusModeSupported(platform::AVCaptureFocusMode::AutoFocus)) {
        return;
    }
    std::string error;
    if (!device->lockForConfiguration(&error)) {
        platform::systemLog("ERROR = " + error);
        return;
    }
    // The tap as a fraction of the preview's bounds: a tap at (160, 240) in a 320 × 480 preview
    // gives (0.5, 0.5).
    const platform::Point interest{point.x / width, point.y / height};
    device->setFocusPointOfInterest(interest);
    device->setFocusMode(platform::AVCaptureFocusMode::AutoFocus);
    // Exposure follows the same point only where the camera supports it; focus is set regardless.
    if (device->isExposurePointOfInterestSupported() &&
        device->isExposureModeSupported(platform::AVCaptureExposureMode::ContinuousAutoExposure)) {
        device->setExposurePointOfInterest(interest);
        device->setExposureMode(platform::AVCaptureExposureMode::ContinuousAutoExposure);
    }
    device->unlockForConfiguration();
}

void GPUCameraViewController::layerAnimationWithPoint(platform::Point point) {
    if (!focusLayer_) {
        return;
    }
    focusLayer_->setHidden(false);
    focusLayer_->setCenter(point);
    // The marker starts at twice its size, and the animation's toValue brings it back to 1.
    focusLayer_->setTransform(platform::AffineTransform::makeScale(2, 2));
    platform::CAAnimation shrink = platform::CAAnimation::basic("transform");
    shrink.toValue = platform::CATransform3DMakeScale(1, 1, 1);
    shrink.duration = kMarkerShrinkSeconds;
    shrink.repeatCount = 1;
    // Together with the Forwards fill, this holds the final scale once the animation ends. self()
    // as delegate receives animationDidStop.
    shrink.removedOnCompletion = false;
    shrink.fillMode = platform::CAFillMode::Forwards;
    focusLayer_->layer().addAnimation(shrink, "animation", self());
}

void GPUCameraViewController::animationDidStop(const platform::CAAnimation&, bool) {
    // The closure holds a strong pointer, which keeps the screen alive until the timer fires.
    platform::RunLoop::main().scheduleTimer(kMarkerStaysSeconds, [screen = self()] { screen->focusLayerNormal(); });
}

void GPUCameraViewController::focusLayerNormal() {
    // focusLayer_ is set here, because only a tap with a marker starts the animation that leads
    // here.
    cameraView_->setUserInteractionEnabled(true);
    focusLayer_->setHidden(true);
}

}  // namespace velorin

/*
 * Connects face metadata to the on-screen overlay. Deliveries arrive on the session queue, are
 * reduced and logged, and pass through the guidance state under guidanceMutex_. The resulting
 * status and frame are applied on the main thread. addFaceBounds must run before metadata flows,
 * as it resets the guidance, records the view and screen widths, and creates faceFrame_.
 */
#include "makeover/GPUCameraViewController.h"

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIScreen.h"

namespace velorin {

void GPUCameraViewController::addFaceBounds() {
    {
        // Guards the same fields that update reads on the session queue.
        const std::lock_guard lock(guidanceMutex_);
        guidance_ = FacePoseGuidance{};
        viewSize_ = view()->bounds().size;
        screenWidth_ = platform::UIScreen::mainScreen().bounds().size.width;
    }
    // A zero frame keeps the overlay invisible until the first update sets its frame.
    faceFrame_ = std::make_shared<platform::UIImageView>(platform::Rect(0, 0, 0, 0));
    faceFrame_->setImage(platform::UIImage::imageNamed(faceStatusImageName(FaceFrameStatus::Frame0)));
    faceFrame_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    view()->addSubview(faceFrame_);
}

FacePoseGuidance GPUCameraViewController::guidance() const {
    const std::lock_guard lock(guidanceMutex_);
    // Returns a copy taken under the lock, so the caller sees one consistent state.
    return guidance_;
}

void GPUCameraViewController::captureOutputDidOutputMetadataObjects(
    platform::AVCaptureMetadataOutput&, const std::vector<platform::AVMetadataObject>& metadataObjects) {
    // An empty delivery still reaches the overlay: zero bounds give width 0, which reads as Small.
    sendFaceBounds(faceBoundsInfoOf(metadataObjects));
}

void GPUCameraViewController::sendFaceBounds(const FaceBoundsInfo& info) {
    platform::systemLog(faceBoundsLogLine(info));
    FaceOverlayUpdate update;
    {
        const std::lock_guard lock(guidanceMutex_);
        // Only the guidance step holds the lock; logging and drawing stay outside it.
        update = guidance_.update(info, viewSize_, screenWidth_);
    }
    // The status and frame travel together; the update keeps the screen until it has run.
    platform::dispatchToMain([screen = self(), update] { screen->showFaceOverlay(update); });
}

void GPUCameraViewController::showFaceOverlay(const FaceOverlayUpdate& update) {
    faceFrame_->setHidden(false);
    faceFrame_->setImage(platform::UIImage::imageNamed(faceStatusImageName(update.status)));
    faceFrame_->setFrame(update.frame);
}

}  // namespace velorin

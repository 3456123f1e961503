/*
 * Carries pictures from the capture thread to the main run loop. deliverPicture wraps each picture
 * in an image and parks it in the sink under its mutex. It posts a showLatest task only when none
 * is pending. showLatest takes the parked image and clears that flag, so the next delivery posts
 * again. The view keeps the sink's pixel size in step with its bounds on each frame or bounds
 * change.
 */
#include "platform/camera/CameraPreviewView.h"

#include <cmath>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIScreen.h"

namespace platform {

void CameraPreviewView::PictureSink::deliverPicture(cv::Mat rgba) {
    // The image is made here, so that the main run loop only swaps it in.
    UIImagePtr picture = UIImage::imageWithPixelsNoCopy(std::move(rgba), scale_);
    const std::lock_guard lock(mutex_);
    latest_ = std::move(picture);
    // A task is already posted and will pick up this newer picture, so the picture it replaces is
    // dropped rather than queued.
    if (posted_) {
        return;
    }
    posted_ = true;
    // The task captures the view only weakly: if the view has ended before the task runs, nothing
    // is shown.
    dispatchToMain([view = view_] {
        if (const auto alive = std::static_pointer_cast<CameraPreviewView>(view.lock())) {
            alive->showLatest();
        }
    });
}

CameraPreviewView::CameraPreviewView(Rect frame) : UIImageView(frame) {
    setBackgroundColor(UIColor::black());
    setContentMode(UIViewContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    // Unlike other image views, it takes touches: tap to focus lands on it.
    setUserInteractionEnabled(true);
    sink_->scale_ = UIScreen::mainScreen().scale();
    updatePixelSize();
}

void CameraPreviewView::setFrame(Rect frame) {
    UIImageView::setFrame(frame);
    updatePixelSize();
}

void CameraPreviewView::setBounds(Rect bounds) {
    UIImageView::setBounds(bounds);
    updatePixelSize();
}

const std::shared_ptr<CameraPreviewView::PictureSink>& CameraPreviewView::pictureSink() {
    // The weak reference can only be taken once a shared_ptr owns the view, so it is filled here
    // rather than in the constructor.
    if (sink_->view_.expired()) {
        sink_->view_ = weak_from_this();
    }
    return sink_;
}

void CameraPreviewView::updatePixelSize() {
    sink_->pixelWidth_ = static_cast<int>(std::lround(bounds().size.width * sink_->scale_));
    sink_->pixelHeight_ = static_cast<int>(std::lround(bounds().size.height * sink_->scale_));
}

void CameraPreviewView::showLatest() {
    UIImagePtr picture;
    {
        const std::lock_guard lock(sink_->mutex_);
        picture = std::move(sink_->latest_);
        sink_->posted_ = false;
    }
    if (picture) {
        setImage(std::move(picture));
        ++shown_;
    }
}

}  // namespace platform

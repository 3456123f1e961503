/*
 * Runs a capture thread while capture is on. captureLoop opens the chosen device's frame source
 * and hands each picture to handle. handle snapshots the filters and pending photos under the
 * mutex and crops the portrait region once. It then answers the photos, feeds each filter's
 * previews and offers the region to the session's outputs. endLoop records why the loop ended and
 * fails every photo still waiting, so a photo request either joins the queue or fails at once with
 * that reason. Stopping joins the capture thread, and switching cameras stops capture before it
 * selects the device.
 */
#include "platform/camera/FilterCamera.h"

#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/PortraitPictures.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

// The phone's portrait screen, for a camera without a preview yet.
constexpr double kDefaultAspect = 9.0 / 16.0;

}  // namespace

FilterCamera::FilterCamera(std::string sessionPreset, AVCaptureDevicePosition position)
    : session_(std::make_shared<AVCaptureSession>(std::move(sessionPreset))),
      devices_(AVCaptureDevice::devices()),
      position_(position) {
    selectDevice();
}

FilterCamera::~FilterCamera() { stopCameraCapture(); }

void FilterCamera::selectDevice() {
    if (devices_.empty()) {
        device_ = nullptr;
        return;
    }
    // Index 1 is used for the back camera only when there are at least two cameras; otherwise the
    // only camera serves both positions, and position_ takes that device's real position.
    const bool back = position_ == AVCaptureDevicePosition::Back && devices_.size() > 1;
    device_ = devices_[back ? 1 : 0];
    position_ = device_->position();
}

void FilterCamera::addTarget(const std::shared_ptr<CurvesFilter>& filter) {
    const std::lock_guard lock(mutex_);
    filters_.push_back(filter);
}

void FilterCamera::startCameraCapture() {
    if (running_) {
        return;
    }
    if (!device_) {
        systemLog("the machine has no camera");
        return;
    }
    running_ = true;
    // stopping_ is still true from the last stop; it must be cleared before the thread starts, or
    // the loop would end at once.
    stopping_ = false;
    captured_ = 0;
    {
        const std::lock_guard lock(mutex_);
        // Clears the last run's end reason so that photos queue again instead of failing.
        loopEndReason_.reset();
    }
    captureThread_ = std::thread([this] { captureLoop(); });
}

void FilterCamera::stopCameraCapture() {
    if (!running_) {
        return;
    }
    stopping_ = true;
    // The loop checks stopping_ between pictures, so the join waits for at most one read and its
    // handling.
    captureThread_.join();
    running_ = false;
    // The thread has ended, so photos queued after its last picture would otherwise never
    // complete.
    endLoop("capture stopped before the photo was taken");
}

void FilterCamera::rotateCamera() {
    if (devices_.size() < 2) {
        return;
    }
    const bool wasRunning = running_;
    stopCameraCapture();
    position_ = position_ == AVCaptureDevicePosition::Back ? AVCaptureDevicePosition::Front
                                                           : AVCaptureDevicePosition::Back;
    selectDevice();
    if (wasRunning) {
        startCameraCapture();
    }
}

void FilterCamera::capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<CurvesFilter>& filter,
                                                         PhotoCompletion completion) {
    if (!running_) {
        completion(std::nullopt, device_ ? "the camera is not capturing" : "the machine has no camera");
        return;
    }
    std::string reason;
    {
        const std::lock_guard lock(mutex_);
        // A reason means the loop has ended, for example after the camera failed, while running_
        // is still true; the photo fails here instead of waiting for a picture that never comes.
        if (!loopEndReason_) {
            pendingPhotos_.push_back({filter, std::move(completion)});
            return;
        }
        reason = *loopEndReason_;
    }
    // Called outside the lock, so a completion that asks for another photo does not deadlock on
    // mutex_.
    completion(std::nullopt, reason);
}

bool FilterCamera::mirrors() const {
    return position_ == AVCaptureDevicePosition::Front ? mirrorFront_.load() : mirrorRear_.load();
}

void FilterCamera::captureLoop() {
    std::unique_ptr<VideoFrameSource> source = device_->makeFrameSource(session_->preferredPictureSize());
    if (std::optional<std::string> problem = source->open()) {
        systemLog("camera " + device_->uniqueID() + ": " + *problem);
        endLoop(*problem);
        return;
    }
    while (!stopping_) {
        std::optional<cv::Mat> picture = source->read();
        if (!picture) {
            systemLog("camera " + device_->uniqueID() + " stopped delivering pictures");
            endLoop("the camera stopped delivering pictures");
            return;
        }
        ++captured_;
        handle(*picture);
    }
}

void FilterCamera::handle(const cv::Mat& picture) {
    std::vector<std::shared_ptr<CurvesFilter>> filters;
    std::vector<PendingPhoto> photos;
    {
        const std::lock_guard lock(mutex_);
        filters = filters_;
        photos.swap(pendingPhotos_);
    }
    std::vector<std::pair<const CurvesFilter*, std::shared_ptr<CameraPreviewView::PictureSink>>> previews;
    for (const auto& filter : filters) {
        for (auto& preview : filter->targets()) {
            // Previews with no pixel size yet (zero bounds) are skipped.
            if (preview->pixelSize().area() > 0) {
                previews.emplace_back(filter.get(), std::move(preview));
            }
        }
    }
    // The first sized preview sets the aspect of the crop that every preview, photo and output
    // then shares.
    const cv::Size previewSize = previews.empty() ? cv::Size() : previews.front().second->pixelSize();
    const double aspect = previewSize.area() > 0 ? static_cast<double>(previewSize.width) / previewSize.height
                                                 : kDefaultAspect;
    const cv::Mat region = picture(portraitRegion(picture.size(), aspect));
    const bool mirrored = mirrors();

    for (PendingPhoto& photo : photos) {
        std::optional<Bytes> jpeg = stillPhotoJpeg(region, mirrored, photo.filter.get());
        if (jpeg) {
            photo.completion(std::move(jpeg), std::nullopt);
        } else {
            photo.completion(std::nullopt, "the photo cannot be encoded");
        }
    }
    for (const auto& [filter, preview] : previews) {
        preview->deliverPicture(previewPicture(region, preview->pixelSize(), mirrored, *filter));
    }
    for (const auto& output : session_->outputs()) {
        output->offerPicture(region, mirrored);
    }
}

void FilterCamera::endLoop(const std::string& reason) {
    std::vector<PendingPhoto> photos;
    {
        const std::lock_guard lock(mutex_);
        loopEndReason_ = reason;
        photos.swap(pendingPhotos_);
    }
    for (PendingPhoto& photo : photos) {
        photo.completion(std::nullopt, reason);
    }
}

}  // namespace platform

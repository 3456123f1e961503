/*
 * Runs one camera input on a capture thread and passes each picture to the previews and the
 * metadata outputs. startRunning starts captureLoop, which reads the input's source until
 * stopping_ is set or a read fails, and hands each picture to handle; stopRunning sets stopping_
 * and joins the thread. The mutex guards the outputs, the input and the preview list; handle
 * copies what it needs under the mutex and works outside it.
 */
#include "platform/camera/AVCaptureSession.h"

#include <opencv2/imgproc.hpp>

#include "platform/camera/AVCaptureDeviceInput.h"
#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/PortraitPictures.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

AVCaptureSession::AVCaptureSession(std::string sessionPreset) : sessionPreset_(std::move(sessionPreset)) {}

// Joins the capture thread, which uses this, before the members go.
AVCaptureSession::~AVCaptureSession() { stopRunning(); }

cv::Size AVCaptureSession::preferredPictureSize() const {
    // Any preset other than the High one asks for 640 × 480.
    return sessionPreset_ == AVCaptureSessionPresetHigh ? cv::Size(1280, 720) : cv::Size(640, 480);
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output) const {
    if (!output) {
        return false;
    }
    const std::lock_guard lock(output->mutex_);
    return !output->inSession_;
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output) {
    if (!canAddOutput(output)) {
        systemLog("the capture session refuses an output that it cannot add");
        return;
    }
    {
        // The output's mutex is released before the session's is taken, so the two are never held
        // together.
        const std::lock_guard lock(output->mutex_);
        output->inSession_ = true;
    }
    const std::lock_guard lock(mutex_);
    outputs_.push_back(output);
}

std::vector<std::shared_ptr<AVCaptureMetadataOutput>> AVCaptureSession::outputs() const {
    const std::lock_guard lock(mutex_);
    return outputs_;
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const {
    const std::lock_guard lock(mutex_);
    // Refused while running, so input_ does not change under the capture thread, which reads it
    // without the lock.
    return input != nullptr && input_ == nullptr && !running_;
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureDeviceInput>& input) {
    if (!canAddInput(input)) {
        systemLog("the capture session refuses an input that it cannot add");
        return;
    }
    const std::lock_guard lock(mutex_);
    input_ = input;
}

void AVCaptureSession::addPreview(const std::shared_ptr<CameraPreviewView::PictureSink>& preview) {
    const std::lock_guard lock(mutex_);
    previews_.push_back(preview);
}

void AVCaptureSession::startRunning() {
    if (running_) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!input_) {
            systemLog("the capture session has no camera to run");
            return;
        }
    }
    running_ = true;
    // Reset before the thread starts; otherwise a session stopped earlier would end its loop at
    // once.
    stopping_ = false;
    captured_ = 0;
    captureThread_ = std::thread([this] { captureLoop(); });
}

void AVCaptureSession::stopRunning() {
    if (!running_) {
        return;
    }
    stopping_ = true;
    captureThread_.join();
    running_ = false;
}

void AVCaptureSession::captureLoop() {
    VideoFrameSource& source = input_->source();
    while (!stopping_) {
        std::optional<cv::Mat> picture = source.read();
        // The thread ends here on its own, but running_ stays true until stopRunning joins it.
        if (!picture) {
            systemLog("camera " + input_->device()->uniqueID() + " stopped delivering pictures");
            return;
        }
        ++captured_;
        handle(*picture);
    }
}

void AVCaptureSession::handle(const cv::Mat& picture) {
    std::vector<std::shared_ptr<CameraPreviewView::PictureSink>> previews;
    {
        const std::lock_guard lock(mutex_);
        // Dead previews are dropped only here, so the list shrinks only while the session runs.
        std::erase_if(previews_, [](const auto& preview) { return preview.expired(); });
        for (const auto& preview : previews_) {
            if (auto alive = preview.lock()) {
                previews.push_back(std::move(alive));
            }
        }
    }
    for (const auto& preview : previews) {
        const cv::Size size = preview->pixelSize();
        if (size.area() <= 0) {
            continue;
        }
        cv::Mat filled;
        // Cuts from the picture a region with the preview's proportions and scales it to the
        // preview's pixels; a 300 × 600 preview asks for a region with a width-to-height ratio of
        // 0.5.
        cv::resize(picture(portraitRegion(picture.size(), static_cast<double>(size.width) / size.height)), filled, size,
                   0, 0, cv::INTER_AREA);
        cv::cvtColor(filled, filled, cv::COLOR_BGR2RGBA);
        preview->deliverPicture(filled);
    }
    for (const auto& output : outputs()) {
        output->offerPicture(picture, false);
    }
}

}  // namespace platform

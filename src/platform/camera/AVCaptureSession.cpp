#include "platform/camera/AVCaptureSession.h"

#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

AVCaptureSession::AVCaptureSession(std::string sessionPreset) : sessionPreset_(std::move(sessionPreset)) {}

cv::Size AVCaptureSession::preferredPictureSize() const {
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

}  // namespace platform

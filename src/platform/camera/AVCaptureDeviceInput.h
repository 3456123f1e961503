#pragma once

#include <memory>
#include <string>

#include <opencv2/core/types.hpp>

#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/VideoFrameSource.h"

namespace platform {

// A camera opened as the source of a capture session's pictures. A session reads it on its capture
// thread; it is read by one session at a time.
class AVCaptureDeviceInput {
public:
    // The camera opened for pictures of about the given size. Nothing, with the reason in `error`,
    // when there is no camera, the app may not use it, or it cannot be opened.
    static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<AVCaptureDevice>& device,
                                                                       cv::Size preferredSize, std::string& error);

    const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }
    // The opened source; used by the session's capture thread only.
    VideoFrameSource& source() { return *source_; }

private:
    AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device, std::unique_ptr<VideoFrameSource> source);

    std::shared_ptr<AVCaptureDevice> device_;
    std::unique_ptr<VideoFrameSource> source_;
};

}  // namespace platform

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/AVCaptureSession.h"
#include "platform/camera/CurvesFilter.h"
#include "platform/values/Value.h"

namespace platform {

// A still camera that feeds curves filters, which feed previews. It reads its camera's pictures on
// a capture thread of its own while capture runs, cuts the portrait part that the previews show
// (see portraitRegion), and hands each picture to every filter's previews and to the outputs of
// its capture session. The session stays the same for the camera's whole life, across switches.
//
// Cameras come from AVCaptureDevice::devices(): the first is the front camera, the second the back
// one; with one camera, a switch keeps it. Without any, capture never starts and a photo fails.
// Used from the main thread.
class FilterCamera {
public:
    // JPEG bytes, or why there is no photo.
    using PhotoCompletion = std::function<void(std::optional<Bytes> jpeg, std::optional<std::string> error)>;

    FilterCamera(std::string sessionPreset, AVCaptureDevicePosition position);
    // Stops capture first.
    ~FilterCamera();
    FilterCamera(const FilterCamera&) = delete;
    FilterCamera& operator=(const FilterCamera&) = delete;

    void setHorizontallyMirrorFrontFacingCamera(bool mirror) { mirrorFront_ = mirror; }
    void setHorizontallyMirrorRearFacingCamera(bool mirror) { mirrorRear_ = mirror; }

    void addTarget(const std::shared_ptr<CurvesFilter>& filter);

    void startCameraCapture();
    void stopCameraCapture();
    bool isRunning() const { return running_; }

    // Between the front and the back camera, keeping capture running or stopped as it was.
    void rotateCamera();
    AVCaptureDevicePosition cameraPosition() const { return position_; }
    // None when the machine has no camera.
    const std::shared_ptr<AVCaptureDevice>& inputCamera() const { return device_; }
    const std::shared_ptr<AVCaptureSession>& captureSession() const { return session_; }

    // One photo from the next picture, at the camera's full resolution, processed up to `filter`
    // (one of this camera's targets; unfiltered when it is none). The completion runs once, on the
    // capture thread, or at once on the calling thread when capture does not run.
    void capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<CurvesFilter>& filter, PhotoCompletion completion);

    // Pictures read from the camera since capture last started.
    std::uint64_t picturesCaptured() const { return captured_; }

private:
    struct PendingPhoto {
        std::shared_ptr<CurvesFilter> filter;
        PhotoCompletion completion;
    };

    void selectDevice();
    void captureLoop();
    void handle(const cv::Mat& picture);
    // The capture thread has ended (or will): photos asked for from now on fail at once.
    void endLoop(const std::string& reason);
    bool mirrors() const;

    std::shared_ptr<AVCaptureSession> session_;
    std::vector<std::shared_ptr<AVCaptureDevice>> devices_;
    std::shared_ptr<AVCaptureDevice> device_;
    AVCaptureDevicePosition position_;
    std::atomic<bool> mirrorFront_{false};
    std::atomic<bool> mirrorRear_{false};

    std::mutex mutex_;
    std::vector<std::shared_ptr<CurvesFilter>> filters_;
    std::vector<PendingPhoto> pendingPhotos_;
    // Why the capture loop ended, once it has: what a photo asked afterwards is told.
    std::optional<std::string> loopEndReason_;

    bool running_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> captured_{0};
    std::thread captureThread_;
};

}  // namespace platform

/*
 * Lists cameras and keeps their configuration state. Picture cameras given to usePictureCameras
 * replace every real device and are served by PictureControls; without them, the V4L2 nodes in the
 * video device folder become devices. The settings live in one mutex-guarded shared object and are
 * copied out before any slow work. Each setter checks the configuration lock, then the device's
 * abilities, and only then stores the value and passes it to the controls.
 */
#include "platform/camera/AVCaptureDevice.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/camera/PictureFrameSource.h"
#include "platform/camera/V4l2Devices.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

namespace {

// Stands in for hardware with a picture file. Frames come from the camera's path whatever size is
// asked for, lock answers the camera's preset lockFailure (none means success), and mode changes
// do nothing.
class PictureControls : public AVCaptureDevice::Controls {
public:
    explicit PictureControls(PictureCamera camera) : camera_(std::move(camera)) {}

    std::unique_ptr<VideoFrameSource> makeFrameSource(cv::Size) const override {
        return std::make_unique<PictureFrameSource>(camera_.path);
    }
    std::optional<std::string> lock() override { return camera_.lockFailure; }
    void unlock() override {}
    void applyFlashMode(AVCaptureFlashMode) override {}
    void applyFocusMode(AVCaptureFocusMode) override {}
    void applyExposureMode(AVCaptureExposureMode) override {}

private:
    PictureCamera camera_;
};

struct DeviceSettings {
    std::mutex mutex;
    std::vector<PictureCamera> pictureCameras;
    // Where videoDeviceNodes looks for V4L2 nodes until setVideoDeviceFolder changes it.
    std::string videoDeviceFolder = "/dev";
};

DeviceSettings& settings() {
    static DeviceSettings shared;
    return shared;
}

}  // namespace

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devices() {
    std::vector<PictureCamera> pictures;
    std::string folder;
    {
        const std::lock_guard lock(settings().mutex);
        pictures = settings().pictureCameras;
        folder = settings().videoDeviceFolder;
    }
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    if (!pictures.empty()) {
        for (PictureCamera& camera : pictures) {
            // The first picture camera faces the front and every later one the back.
            const auto position = devices.empty() ? AVCaptureDevicePosition::Front : AVCaptureDevicePosition::Back;
            // path and abilities are copied out before camera is moved into the controls, because
            // the order in which the constructor's arguments are evaluated is unspecified.
            std::string path = camera.path;
            AVCaptureDeviceAbilities abilities = camera.abilities;
            devices.push_back(std::make_shared<AVCaptureDevice>(std::move(path), position, std::move(abilities),
                                                                std::make_unique<PictureControls>(std::move(camera))));
        }
        return devices;
    }
    for (std::unique_ptr<AVCaptureDevice>& device : v4l2CaptureDevices(videoDeviceNodes(folder))) {
        devices.push_back(std::move(device));
    }
    return devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(AVMediaType /*mediaType*/) {
    // Takes the first of a freshly built list, so each call returns a new device object.
    const std::vector<std::shared_ptr<AVCaptureDevice>> all = devices();
    return all.empty() ? nullptr : all.front();
}

void AVCaptureDevice::usePictureCameras(std::vector<PictureCamera> cameras) {
    const std::lock_guard lock(settings().mutex);
    settings().pictureCameras = std::move(cameras);
}

void AVCaptureDevice::setVideoDeviceFolder(std::string folder) {
    const std::lock_guard lock(settings().mutex);
    settings().videoDeviceFolder = std::move(folder);
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(AVMediaType) {
    std::string folder;
    {
        const std::lock_guard lock(settings().mutex);
        if (!settings().pictureCameras.empty()) {
            // While picture cameras are set, the first one's preset status answers for every media
            // type.
            return settings().pictureCameras.front().authorization;
        }
        folder = settings().videoDeviceFolder;
    }
    const std::vector<std::string> nodes = videoDeviceNodes(folder);
    // With no nodes the status is NotDetermined. If any node is readable and writable it is
    // Authorized, for example two nodes with only one of them accessible. Otherwise it is Denied.
    if (nodes.empty()) {
        return AVAuthorizationStatus::NotDetermined;
    }
    const bool anyOpen = std::any_of(nodes.begin(), nodes.end(),
                                     [](const std::string& node) { return ::access(node.c_str(), R_OK | W_OK) == 0; });
    return anyOpen ? AVAuthorizationStatus::Authorized : AVAuthorizationStatus::Denied;
}

AVCaptureDevice::AVCaptureDevice(std::string uniqueID, AVCaptureDevicePosition position,
                                 AVCaptureDeviceAbilities abilities, std::unique_ptr<Controls> controls)
    : uniqueID_(std::move(uniqueID)), position_(position), abilities_(std::move(abilities)),
      controls_(std::move(controls)) {}

AVCaptureDevice::~AVCaptureDevice() {
    // A device destroyed while locked releases its controls' lock.
    if (locked_) {
        controls_->unlock();
    }
}

std::unique_ptr<VideoFrameSource> AVCaptureDevice::makeFrameSource(cv::Size preferredSize) const {
    return controls_->makeFrameSource(preferredSize);
}

bool AVCaptureDevice::lockForConfiguration(std::string* error) {
    // Locking twice succeeds without asking the controls again, and one unlock undoes both.
    if (locked_) {
        return true;
    }
    if (std::optional<std::string> refusal = controls_->lock()) {
        // error may be null, and then the refusal text is dropped.
        if (error != nullptr) {
            *error = std::move(*refusal);
        }
        return false;
    }
    locked_ = true;
    return true;
}

void AVCaptureDevice::unlockForConfiguration() {
    if (locked_) {
        controls_->unlock();
        locked_ = false;
    }
}

bool AVCaptureDevice::mayChange(const char* setting) const {
    // The ignored change is logged, so a setter called without the lock returns without telling
    // its caller.
    if (!locked_) {
        systemLog(uniqueID_ + ": " + setting + " changed without locking the camera; ignored");
    }
    return locked_;
}

void AVCaptureDevice::setFlashMode(AVCaptureFlashMode mode) {
    if (!mayChange("flash mode")) {
        return;
    }
    if (!hasFlash()) {
        systemLog(uniqueID_ + ": the camera has no flash");
        return;
    }
    flashMode_ = mode;
    controls_->applyFlashMode(mode);
}

bool AVCaptureDevice::isFocusModeSupported(AVCaptureFocusMode mode) const {
    // A mode is supported only if it is listed in the abilities given when the device was built.
    return std::find(abilities_.focusModes.begin(), abilities_.focusModes.end(), mode) != abilities_.focusModes.end();
}

void AVCaptureDevice::setFocusPointOfInterest(Point point) {
    if (!mayChange("focus point")) {
        return;
    }
    if (!isFocusPointOfInterestSupported()) {
        systemLog(uniqueID_ + ": the camera cannot focus on a point");
        return;
    }
    // The point is only stored: no control is told about it.
    focusPoint_ = point;
}

void AVCaptureDevice::setFocusMode(AVCaptureFocusMode mode) {
    if (!mayChange("focus mode")) {
        return;
    }
    if (!isFocusModeSupported(mode)) {
        systemLog(uniqueID_ + ": the camera has no such focus mode");
        return;
    }
    focusMode_ = mode;
    controls_->applyFocusMode(mode);
}

bool AVCaptureDevice::isExposureModeSupported(AVCaptureExposureMode mode) const {
    return std::find(abilities_.exposureModes.begin(), abilities_.exposureModes.end(), mode) !=
           abilities_.exposureModes.end();
}

void AVCaptureDevice::setExposurePointOfInterest(Point point) {
    if (!mayChange("exposure point")) {
        return;
    }
    if (!isExposurePointOfInterestSupported()) {
        systemLog(uniqueID_ + ": the camera cannot expose for a point");
        return;
    }
    exposurePoint_ = point;
}

void AVCaptureDevice::setExposureMode(AVCaptureExposureMode mode) {
    if (!mayChange("exposure mode")) {
        return;
    }
    // A mode outside abilities_.exposureModes is logged and ignored, and the current mode stays.
    if (!isExposureModeSupported(mode)) {
        systemLog(uniqueID_ + ": the camera has no such exposure mode");
        return;
    }
    exposureMode_ = mode;
    controls_->applyExposureMode(mode);
}

}  // namespace platform

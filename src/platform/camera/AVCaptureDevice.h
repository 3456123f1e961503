#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "platform/camera/VideoFrameSource.h"
#include "platform/geometry/Geometry.h"

namespace platform {

enum class AVMediaType { Video };
enum class AVAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
enum class AVCaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class AVCaptureFlashMode { Off = 0, On = 1, Auto = 2 };
enum class AVCaptureFocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class AVCaptureExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };

// What a camera can be told beyond delivering pictures.
struct AVCaptureDeviceAbilities {
    bool hasFlash = false;
    std::vector<AVCaptureFocusMode> focusModes;
    bool focusPointOfInterestSupported = false;
    std::vector<AVCaptureExposureMode> exposureModes;
    bool exposurePointOfInterestSupported = false;
};

// A camera made of pictures (see PictureFrameSource), claiming the given abilities: for machines
// without a webcam, headless runs and tests.
struct PictureCamera {
    std::string path;
    AVCaptureDeviceAbilities abilities;
    // When set, lockForConfiguration fails with this text.
    std::optional<std::string> lockFailure;
    // What the user allows the app, as a device node's permissions would.
    AVAuthorizationStatus authorization = AVAuthorizationStatus::Authorized;
};

// A camera of the machine, with its settings. Settings change only between lockForConfiguration
// and unlockForConfiguration, on one thread at a time (the main one); a change the camera cannot
// take, or one made without the lock, is logged and leaves the setting as it was.
class AVCaptureDevice {
public:
    class Controls;

    // The machine's cameras: the picture cameras when some are set, else the video-capture devices
    // among the video device nodes, in the order of their numbers. The first is the front camera,
    // the second the back one; the list is read afresh on each call.
    static std::vector<std::shared_ptr<AVCaptureDevice>> devices();
    // The first of devices() (the front camera); none when the machine has no camera.
    static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(AVMediaType mediaType);
    // Empty: the machine's own devices again.
    static void usePictureCameras(std::vector<PictureCamera> cameras);
    // Where the video device nodes ("video0", "video1"…) are looked for: "/dev" unless changed.
    static void setVideoDeviceFolder(std::string folder);

    // Picture cameras: the first one's authorisation. Otherwise: no video device node, not
    // determined (the camera screen opens and reports that it gets no picture); a node the user may
    // read and write, authorised; nodes that all refuse the user, denied.
    static AVAuthorizationStatus authorizationStatusForMediaType(AVMediaType mediaType);

    AVCaptureDevice(std::string uniqueID, AVCaptureDevicePosition position, AVCaptureDeviceAbilities abilities,
                    std::unique_ptr<Controls> controls);
    ~AVCaptureDevice();
    AVCaptureDevice(const AVCaptureDevice&) = delete;
    AVCaptureDevice& operator=(const AVCaptureDevice&) = delete;

    // The device node or the picture path.
    const std::string& uniqueID() const { return uniqueID_; }
    AVCaptureDevicePosition position() const { return position_; }
    const AVCaptureDeviceAbilities& abilities() const { return abilities_; }

    // A new source of this camera's pictures, asking for the given size where the camera can choose.
    std::unique_ptr<VideoFrameSource> makeFrameSource(cv::Size preferredSize) const;

    // On failure, `error` says why.
    bool lockForConfiguration(std::string* error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const { return locked_; }

    bool hasFlash() const { return abilities_.hasFlash; }
    AVCaptureFlashMode flashMode() const { return flashMode_; }
    void setFlashMode(AVCaptureFlashMode mode);

    bool isFocusPointOfInterestSupported() const { return abilities_.focusPointOfInterestSupported; }
    bool isFocusModeSupported(AVCaptureFocusMode mode) const;
    Point focusPointOfInterest() const { return focusPoint_; }
    void setFocusPointOfInterest(Point point);
    AVCaptureFocusMode focusMode() const { return focusMode_; }
    void setFocusMode(AVCaptureFocusMode mode);

    bool isExposurePointOfInterestSupported() const { return abilities_.exposurePointOfInterestSupported; }
    bool isExposureModeSupported(AVCaptureExposureMode mode) const;
    Point exposurePointOfInterest() const { return exposurePoint_; }
    void setExposurePointOfInterest(Point point);
    AVCaptureExposureMode exposureMode() const { return exposureMode_; }
    void setExposureMode(AVCaptureExposureMode mode);

private:
    bool mayChange(const char* setting) const;

    std::string uniqueID_;
    AVCaptureDevicePosition position_;
    AVCaptureDeviceAbilities abilities_;
    std::unique_ptr<Controls> controls_;
    bool locked_ = false;
    AVCaptureFlashMode flashMode_ = AVCaptureFlashMode::Off;
    AVCaptureFocusMode focusMode_ = AVCaptureFocusMode::ContinuousAutoFocus;
    AVCaptureExposureMode exposureMode_ = AVCaptureExposureMode::ContinuousAutoExposure;
    Point focusPoint_{0.5, 0.5};
    Point exposurePoint_{0.5, 0.5};
};

// What a device is made of behind its settings: where its pictures come from and how a setting
// reaches it.
class AVCaptureDevice::Controls {
public:
    virtual ~Controls() = default;
    virtual std::unique_ptr<VideoFrameSource> makeFrameSource(cv::Size preferredSize) const = 0;
    // Nothing when locked, else why not.
    virtual std::optional<std::string> lock() = 0;
    virtual void unlock() = 0;
    virtual void applyFlashMode(AVCaptureFlashMode mode) = 0;
    virtual void applyFocusMode(AVCaptureFocusMode mode) = 0;
    virtual void applyExposureMode(AVCaptureExposureMode mode) = 0;
};

}  // namespace platform

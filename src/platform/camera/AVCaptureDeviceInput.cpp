/*
 * Opens a camera for a capture session and refuses it before any session sees it. No device, a
 * denied or restricted authorisation, or a source that fails to open each give nullptr, with the
 * reason in `error`.
 */
#include "platform/camera/AVCaptureDeviceInput.h"

namespace platform {

AVCaptureDeviceInput::AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device,
                                           std::unique_ptr<VideoFrameSource> source)
    : device_(std::move(device)), source_(std::move(source)) {}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device, cv::Size preferredSize, std::string& error) {
    if (!device) {
        error = "No camera is available.";
        return nullptr;
    }
    // Authorisation is asked for video as a whole, not for this device; NotDetermined and
    // Authorized both go on.
    const AVAuthorizationStatus status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaType::Video);
    if (status == AVAuthorizationStatus::Denied || status == AVAuthorizationStatus::Restricted) {
        error = "The app is not allowed to use the camera.";
        return nullptr;
    }
    std::unique_ptr<VideoFrameSource> source = device->makeFrameSource(preferredSize);
    if (std::optional<std::string> problem = source->open()) {
        error = "The camera " + device->uniqueID() + " cannot be opened: " + *problem;
        return nullptr;
    }
    return std::shared_ptr<AVCaptureDeviceInput>(new AVCaptureDeviceInput(device, std::move(source)));
}

}  // namespace platform

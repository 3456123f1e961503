#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/camera/AVCaptureDevice.h"

namespace platform {

// The video device nodes of a folder ("video0", "video1"…), in the order of their numbers.
std::vector<std::string> videoDeviceNodes(const std::string& folder);

// The nodes among those that the user can open and that capture video, as devices whose settings
// reach the webcam through V4L2 controls: the flash LED, automatic focus and exposure. Webcams
// have no point of interest, so none is offered.
std::vector<std::unique_ptr<AVCaptureDevice>> v4l2CaptureDevices(const std::vector<std::string>& nodes);

}  // namespace platform

#include "platform/photos/UIImagePickerController.h"

#include "platform/camera/AVCaptureDevice.h"

namespace platform {

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    return sourceType != UIImagePickerControllerSourceType::Camera || !AVCaptureDevice::devices().empty();
}

}  // namespace platform

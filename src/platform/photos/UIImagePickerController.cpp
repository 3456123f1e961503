/*
 * Creates the library picker with its photo grid as the root screen, and turns the grid's pick or
 * cancel into delegate calls.
 */
#include "platform/photos/UIImagePickerController.h"

#include "platform/camera/AVCaptureDevice.h"
#include "platform/photos/PhotoGridViewController.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    // Every source but the camera is available; the camera only when at least one capture device
    // is listed.
    return sourceType != UIImagePickerControllerSourceType::Camera || !AVCaptureDevice::devices().empty();
}

std::shared_ptr<UIImagePickerController> UIImagePickerController::imagePickerController() {
    auto picker = std::make_shared<UIImagePickerController>();
    picker->pushViewController(std::make_shared<PhotoGridViewController>(), false);
    return picker;
}

void UIImagePickerController::didPick(const PhotoFile& photo) {
    UIImagePtr original = UIImage::imageWithContentsOfFile(photo.path);
    // An unreadable picture is logged, and the delegate hears neither a pick nor a cancel.
    if (!original) {
        systemLog("the picture " + photo.path + " cannot be read; nothing is picked");
        return;
    }
    // The delegate is held weakly; when it is gone, nobody is told.
    if (const auto listener = delegate()) {
        listener->imagePickerControllerDidFinishPickingMediaWithInfo(*this, {std::move(original), photo.path});
    }
}

void UIImagePickerController::didCancel() {
    if (const auto listener = delegate()) {
        listener->imagePickerControllerDidCancel(*this);
    }
}

}  // namespace platform

/*
 * Runs the makeover's camera screen. It binds storyboard outlets and button actions by name
 * through tables, and builds a front camera whose frames pass through a curves filter into a
 * full-screen preview. It then adds the face overlay and metadata output and lays out the buttons.
 * A shot or an album pick goes through getImage, which hands the photo to the app session and
 * pushes the course screen. Capture runs only while the screen is visible, and alerts carry tags
 * so a button press knows which one closed.
 */
#include "makeover/GPUCameraViewController.h"

#include <cstdio>

#include "app/AppDelegate.h"
#include "makeover/CourseViewController.h"
#include "makeover/FullScreenBars.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

namespace velorin {

namespace {

constexpr const char* kCurvesResource = "20160310";

// Maps the selectors that buttons and gestures send to member functions, including the focus and
// album gestures. Built once on first use. respondsToAction and performAction share it, so the two
// agree on every selector.
const platform::ActionTable<GPUCameraViewController>& cameraActions() {
    static const platform::ActionTable<GPUCameraViewController> actions{
        {"TakePhoto:", &GPUCameraViewController::TakePhoto},
        {"CanclePhoto:", &GPUCameraViewController::CanclePhoto},
        {"SwitchCamera:", &GPUCameraViewController::SwitchCamera},
        {"FlashingCamera:", &GPUCameraViewController::FlashingCamera},
        {"focus:", &GPUCameraViewController::focus},
        {"photoAccessAlert:", &GPUCameraViewController::photoAccessAlert},
        {"clickPhotoImage:", &GPUCameraViewController::clickPhotoImage}};
    return actions;
}

}  // namespace

platform::OutletBinding GPUCameraViewController::bindOutlet(std::string_view name,
                                                            const std::shared_ptr<platform::UIView>& view) {
    // Storyboard outlet names mapped to the screen's weak view members; whatever outlets.bind
    // returns for a name is passed back unchanged.
    static const platform::OutletTable<GPUCameraViewController> outlets{
        {"TopContainerView", &GPUCameraViewController::TopContainerView_},
        {"BottomContainerView", &GPUCameraViewController::BottomContainerView_},
        {"photoBtn", &GPUCameraViewController::photoBtn_},
        {"cancleBtn", &GPUCameraViewController::cancleBtn_},
        {"switchCameraBtn", &GPUCameraViewController::switchCameraBtn_},
        {"flashBtn", &GPUCameraViewController::flashBtn_},
        {"albumBtn", &GPUCameraViewController::albumBtn_}};
    return outlets.bind(*this, name, view);
}

bool GPUCameraViewController::respondsToAction(std::string_view selector) const {
    return cameraActions().contains(selector);
}

bool GPUCameraViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                            const platform::UIEvent* event) {
    return cameraActions().perform(*this, selector, sender, event);
}

std::shared_ptr<GPUCameraViewController> GPUCameraViewController::self() {
    // shared_from_this needs the screen to be owned by a shared_ptr already. Every gesture,
    // delegate and callback here gets its pointer through this.
    return std::static_pointer_cast<GPUCameraViewController>(shared_from_this());
}

void GPUCameraViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The view must exist before the buttons: initCameraButton re-adds the containers above the
    // preview, and setfocusImage adds its marker to cameraView_.
    initCameraView();
    initCameraButton();
    setfocusImage(platform::UIImage::imageNamed("touchFocus"));
}

void GPUCameraViewController::initCameraView() {
    // Face metadata is delivered on this queue, off the main thread.
    sessionQueue_ = std::make_shared<platform::DispatchQueue>("session queue");
    videoCamera_ = std::make_unique<platform::FilterCamera>(platform::AVCaptureSessionPresetHigh,
                                                            platform::AVCaptureDevicePosition::Front);
    // The camera's output is portrait whatever the camera.
    videoCamera_->setHorizontallyMirrorFrontFacingCamera(true);
    // Front-camera frames are mirrored and rear-camera frames are not.
    videoCamera_->setHorizontallyMirrorRearFacingCamera(false);
    // The preview covers the whole main screen.
    cameraView_ = std::make_shared<platform::CameraPreviewView>(platform::UIScreen::mainScreen().bounds());
    view()->addSubview(cameraView_);
    // The guidance and overlay are set up before the metadata delegate is attached below.
    addFaceBounds();
    addFaceMetadataOutput();
    // The filter is created only once, even if this runs again.
    if (!filter1_) {
        filter1_ = platform::CurvesFilter::initWithCurveFile(kCurvesResource);
    }
    // Camera, then filter, then preview. TakePhoto captures at filter1_, so a shot carries the
    // same curves as the preview.
    videoCamera_->addTarget(filter1_);
    filter1_->addTarget(cameraView_);
}

void GPUCameraViewController::addFaceMetadataOutput() {
    auto output = std::make_shared<platform::AVCaptureMetadataOutput>();
    const std::shared_ptr<platform::AVCaptureSession>& session = videoCamera_->captureSession();
    // When the session refuses the output, no metadata arrives and the overlay keeps its zero
    // frame.
    if (!session->canAddOutput(output)) {
        return;
    }
    session->addOutput(output);
    const std::vector<std::string> available = output->availableMetadataObjectTypes();
    // The face type is requested only when the output offers it; otherwise no delegate is set.
    if (std::find(available.begin(), available.end(), platform::AVMetadataObjectTypeFace) != available.end()) {
        output->setMetadataObjectTypes({platform::AVMetadataObjectTypeFace});
        output->setMetadataObjectsDelegate(self(), sessionQueue_);
    }
}

void GPUCameraViewController::initCameraButton() {
    const auto top = TopContainerView_.lock();
    const auto bottom = BottomContainerView_.lock();
    // Adding the containers again brings them in front of the preview and the overlay.
    for (const auto& container : {top, bottom}) {
        if (container) {
            view()->addSubview(container);
        }
    }
    // Controls or containers that are gone are skipped.
    const auto moveInto = [](const std::shared_ptr<platform::UIView>& container,
                             std::initializer_list<std::shared_ptr<platform::UIView>> controls) {
        for (const auto& control : controls) {
            if (container && control) {
                container->addSubview(control);
            }
        }
    };
    moveInto(bottom, {photoBtn_.lock(), cancleBtn_.lock(), albumBtn_.lock()});
    moveInto(top, {switchCameraBtn_.lock(), flashBtn_.lock()});
    // Starts the camera with its flash off and the button showing that.
    InitCameraFlashing();
    if (const auto album = albumBtn_.lock()) {
        album->setUserInteractionEnabled(true);
        // The album is set up only when its button exists.
        albumAccess(*album);
    }
}

void GPUCameraViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Capture starts on every appearance and stops in viewWillDisappear, so it runs only while the
    // screen shows.
    if (!videoCamera_->isRunning()) {
        videoCamera_->startCameraCapture();
    }
    hideBarsForFullScreen(*this);
}

void GPUCameraViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (videoCamera_->isRunning()) {
        videoCamera_->stopCameraCapture();
    }
}

void GPUCameraViewController::TakePhoto() {
    videoCamera_->capturePhotoAsJPEGProcessedUpToFilter(
        filter1_, [screen = std::weak_ptr<GPUCameraViewController>(self())](std::optional<platform::Bytes> jpeg,
                                                                           std::optional<std::string> error) {
            platform::dispatchToMain([screen, jpeg = std::move(jpeg), error = std::move(error)] {
                if (const auto alive = screen.lock()) {
                    alive->photoTaken(jpeg, error);
                }
            });
        });
}

void GPUCameraViewController::photoTaken(const std::optional<platform::Bytes>& jpeg,
                                         const std::optional<std::string>& error) {
    // A missing JPEG, one that does not decode, or any error ends in the no-image alert.
    const platform::UIImagePtr photo = jpeg ? platform::UIImage::imageWithData(*jpeg) : nullptr;
    if (error || !photo) {
        platform::systemLog("no photo: " + error.value_or("the camera's JPEG does not decode"));
        // This tag makes the alert's button leave the screen.
        alertShow("无图像", "未获取到拍照图像", kNoImageAlertTag);
        return;
    }
    platform::systemLog("originImage:" + sizeText(photo->size()));
    getImage(photo);
}

void GPUCameraViewController::getImage(platform::UIImagePtr photo) {
    // Without an app session the photo is not stored, yet the course screen is still pushed.
    if (const auto session = AppDelegate::shared()) {
        session->setGetImage(std::move(photo));
    }
    if (const auto stack = navigationController()) {
        // Each photo gets a new course screen.
        stack->pushViewController(std::make_shared<CourseViewController>(), true);
    }
}

void GPUCameraViewController::CanclePhoto() { cancleCurrentView(); }

void GPUCameraViewController::cancleCurrentView() { leave(); }

void GPUCameraViewController::SwitchCamera() {
    // The next metadata update shows the overlay again, because showFaceOverlay unhides it.
    faceFrame_->setHidden(true);
    const auto button = switchCameraBtn_.lock();
    if (button) {
        button->setEnabled(false);
    }
    videoCamera_->rotateCamera();
    // Each switch puts the new camera's flash back to off.
    InitCameraFlashing();
    if (button) {
        button->setEnabled(true);
    }
}

void GPUCameraViewController::InitCameraFlashing() {
    // Without a camera source or a camera, the flash button is left as it is.
    if (!platform::UIImagePickerController::isSourceTypeAvailable(platform::UIImagePickerControllerSourceType::Camera) ||
        !videoCamera_) {
        return;
    }
    const auto button = flashBtn_.lock();
    if (button) {
        button->setEnabled(false);
    }
    const std::shared_ptr<platform::AVCaptureDevice>& device = videoCamera_->inputCamera();
    if (device && device->hasFlash()) {
        // The result of the lock is not checked here; the flash is set to off either way.
        device->lockForConfiguration();
        device->setFlashMode(platform::AVCaptureFlashMode::Off);
        device->unlockForConfiguration();
    }
    if (button) {
        button->setImage(platform::UIImage::imageNamed("flashing_off"), platform::UIControlState::Normal);
        button->setEnabled(true);
    }
}

void GPUCameraViewController::FlashingCamera() {
    const bool cameraSource =
        platform::UIImagePickerController::isSourceTypeAvailable(platform::UIImagePickerControllerSourceType::Camera);
    const std::shared_ptr<platform::AVCaptureDevice> device = videoCamera_ ? videoCamera_->inputCamera() : nullptr;
    // No camera source, no camera, or no flash: only the alert shows, and its button just closes
    // it.
    if (!cameraSource || !device || !device->hasFlash()) {
        alertShow("不支持", "未检测到闪光灯", kNoFlashAlertTag);
        return;
    }
    const auto button = flashBtn_.lock();
    if (button) {
        button->setEnabled(false);
    }
    // A camera that cannot be locked keeps its mode, and the button keeps showing it.
    std::string error;
    if (device->lockForConfiguration(&error)) {
        platform::AVCaptureFlashMode next = platform::AVCaptureFlashMode::Off;
        const char* image = "flashing_off";
        // Cycles Off, then Auto, then On. Any mode other than Off or Auto goes back to Off.
        if (device->flashMode() == platform::AVCaptureFlashMode::Off) {
            next = platform::AVCaptureFlashMode::Auto;
            image = "flashing_auto";
        } else if (device->flashMode() == platform::AVCaptureFlashMode::Auto) {
            next = platform::AVCaptureFlashMode::On;
            image = "flashing_on";
        }
        device->setFlashMode(next);
        if (button) {
            button->setImage(platform::UIImage::imageNamed(image), platform::UIControlState::Normal);
        }
        device->unlockForConfiguration();
    } else {
        platform::systemLog("the flash cannot be set: " + error);
    }
    if (button) {
        button->setEnabled(true);
    }
}

void GPUCameraViewController::alertShow(const std::string& title, const std::string& message, int tag) {
    // The screen is the alert's delegate, so its button press reaches
    // alertViewClickedButtonAtIndex.
    auto alert = std::make_shared<platform::UIAlertView>(title, message, self(), "确认");
    alert->setTag(tag);
    alert->show();
}

void GPUCameraViewController::alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int) {
    // Only the no-image alert leaves the screen; any other alert just closes.
    if (alertView.tag() == kNoImageAlertTag) {
        cancleCurrentView();
    }
}

}  // namespace velorin

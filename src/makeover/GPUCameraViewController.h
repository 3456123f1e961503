#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "makeover/FacePoseGuidance.h"
#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/CameraPreviewView.h"
#include "platform/camera/CurvesFilter.h"
#include "platform/camera/FilterCamera.h"
#include "platform/photos/ALAssetsLibrary.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

// The live camera of the makeover: the front camera full screen through the curves filter, the
// face-frame overlay telling how to hold the head, a photo button, cancel, the album thumbnail,
// switch camera, flash and tap to focus. A photo taken or picked goes to the session's getImage
// and the upload screen is pushed; the overlay only guides, the photo button always works.
// Capture runs while the screen is shown.
// The text the system log gives a size: "{width, height}".
std::string sizeText(platform::Size size);

class GPUCameraViewController : public platform::UIViewController,
                                public platform::AVCaptureMetadataOutputObjectsDelegate,
                                public platform::UIImagePickerControllerDelegate,
                                public platform::UIAlertViewDelegate,
                                public platform::CAAnimationDelegate {
public:
    static constexpr int kNoImageAlertTag = 112;
    static constexpr int kNoFlashAlertTag = 111;

    std::string_view className() const override { return "GPUCameraViewController"; }
    std::string_view layoutName() const override { return "GPUCameraViewController"; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Layout actions.
    void TakePhoto();
    void CanclePhoto();
    void SwitchCamera();
    void FlashingCamera();

    // Stores the photo in the session and pushes the upload screen.
    void getImage(platform::UIImagePtr photo);
    void cancleCurrentView();
    void alertShow(const std::string& title, const std::string& message, int tag);
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    // The photo library: the album thumbnail and the picker.
    void albumAccess(platform::UIImageView& album);
    void photoAccessAlert();
    void clickPhotoImage();
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                            const platform::UIImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

    // Face-pose guidance, on the session queue.
    void captureOutputDidOutputMetadataObjects(platform::AVCaptureMetadataOutput& output,
                                               const std::vector<platform::AVMetadataObject>& metadataObjects) override;
    void sendFaceBounds(const FaceBoundsInfo& info);

    // Tap to focus.
    void focus(platform::UITapGestureRecognizer& tap);
    void animationDidStop(const platform::CAAnimation& animation, bool finished) override;
    void focusLayerNormal();

    const std::unique_ptr<platform::FilterCamera>& videoCamera() const { return videoCamera_; }
    const std::shared_ptr<platform::CameraPreviewView>& cameraView() const { return cameraView_; }
    const std::shared_ptr<platform::CurvesFilter>& filter1() const { return filter1_; }
    const std::shared_ptr<platform::UIImageView>& faceFrame() const { return faceFrame_; }
    const std::shared_ptr<platform::UIImageView>& focusLayer() const { return focusLayer_; }
    FacePoseGuidance guidance() const;

    std::shared_ptr<platform::UIView> TopContainerView() const { return TopContainerView_.lock(); }
    std::shared_ptr<platform::UIView> BottomContainerView() const { return BottomContainerView_.lock(); }
    std::shared_ptr<platform::UIButton> photoBtn() const { return photoBtn_.lock(); }
    std::shared_ptr<platform::UIButton> cancleBtn() const { return cancleBtn_.lock(); }
    std::shared_ptr<platform::UIButton> switchCameraBtn() const { return switchCameraBtn_.lock(); }
    std::shared_ptr<platform::UIButton> flashBtn() const { return flashBtn_.lock(); }
    std::shared_ptr<platform::UIImageView> albumBtn() const { return albumBtn_.lock(); }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    void initCameraView();
    void addFaceMetadataOutput();
    void initCameraButton();
    void InitCameraFlashing();
    void addFaceBounds();
    void showFaceOverlay(const FaceOverlayUpdate& update);
    void photoTaken(const std::optional<platform::Bytes>& jpeg, const std::optional<std::string>& error);
    void albumGroupArrived(const std::shared_ptr<platform::ALAssetsGroup>& group);
    void setfocusImage(const platform::UIImagePtr& marker);
    void layerAnimationWithPoint(platform::Point point);
    std::shared_ptr<GPUCameraViewController> self();

    // Declared first so that it ends last: the camera stops before the queue it feeds.
    std::shared_ptr<platform::DispatchQueue> sessionQueue_;
    std::unique_ptr<platform::FilterCamera> videoCamera_;
    std::shared_ptr<platform::CameraPreviewView> cameraView_;
    std::shared_ptr<platform::CurvesFilter> filter1_;
    std::shared_ptr<platform::UIImageView> faceFrame_;
    std::shared_ptr<platform::UIImageView> focusLayer_;

    // Kept until the library has delivered its last group. Of what it gathers the screen keeps
    // the last group and the last thumbnail only, whatever the size of the library.
    std::unique_ptr<platform::ALAssetsLibrary> library_;
    std::shared_ptr<platform::ALAssetsGroup> lastGroup_;
    platform::UIImagePtr lastThumbnail_;
    std::size_t picturesGathered_ = 0;

    // Written on the session queue, read by tests; the sizes are taken on the main thread before
    // the queue gets its first record.
    mutable std::mutex guidanceMutex_;
    FacePoseGuidance guidance_;
    platform::Size viewSize_;
    double screenWidth_ = 0;

    std::weak_ptr<platform::UIView> TopContainerView_;
    std::weak_ptr<platform::UIView> BottomContainerView_;
    std::weak_ptr<platform::UIButton> photoBtn_;
    std::weak_ptr<platform::UIButton> cancleBtn_;
    std::weak_ptr<platform::UIButton> switchCameraBtn_;
    std::weak_ptr<platform::UIButton> flashBtn_;
    std::weak_ptr<platform::UIImageView> albumBtn_;
};

}  // namespace velorin

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/ParameterTable.h"
#include "makeover/UploadPreparation.h"
#include "platform/net/FormDataRequest.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

class AppDelegate;

// The upload screen, between the photo and the result. Opening it starts a new makeover: it resets
// the makeover fields of the session, makes the brow settings, encodes the photo (getImage) as a
// JPEG small enough for the upload, checks it for a face (both off the main thread) and uploads it;
// the answer's best template is made over and its result image downloaded. The next button opens the result screen once that
// image is there, or shows the waiting overlay and lets the image's arrival open it. The retake
// button cancels everything and goes back to the camera screen.
class CourseViewController : public platform::UIViewController,
                             public platform::HttpRequestDelegate,
                             public platform::UIAlertViewDelegate,
                             public platform::ProgressOverlayDelegate {
public:
    static constexpr int kNoFaceAlertTag = 1111;
    static constexpr int kNetFailedAlertTag = 1112;

    ~CourseViewController() override;

    std::string_view className() const override { return "CourseViewController"; }
    std::string_view layoutName() const override { return "CourseViewController"; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void nextBtnPressed();
    void reTakePhotoPressed();

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    // a + (r mod (b − a)) for a random 32-bit r, in unsigned 32-bit arithmetic.
    static std::int32_t getRandomNumber(std::int32_t a, std::int32_t b);

    std::int64_t getImageFlag() const { return getImageFlag_; }
    std::int64_t btnShowFlag() const { return btnShowFlag_; }
    bool netWorkFailedFlag() const { return netWorkFailedFlag_; }
    const std::shared_ptr<platform::ProgressOverlay>& HUD() const { return HUD_; }
    std::shared_ptr<platform::UIButton> nextBtn() const { return nextBtn_.lock(); }
    std::shared_ptr<platform::UIButton> reTakePhoto() const { return reTakePhoto_.lock(); }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    void loadMainPage();
    void initializeDelegateShareData();
    void upLoadImg();
    void uploadPrepared(PreparedUpload prepared);
    void showProgressHUD();
    void cancleCurrentView();
    void presentResultScreen();
    void alertNoFace(const std::string& message);
    void alertNetFailed(const std::string& message);
    void showAlert(const std::string& title, const std::string& message, int tag);

    // The answers, by the tag of the request they answer.
    void uploadAnswered(platform::HttpRequest& request);
    void makeoverAnswered(platform::HttpRequest& request);
    void resultImageArrived(platform::HttpRequest& request);
    void sendMakeoverRequest();
    std::string currentTemplateId() const;

    template <class Request>
    void start(std::shared_ptr<Request>& field, std::shared_ptr<Request> request);

    std::shared_ptr<platform::ProgressOverlay> HUD_;
    std::int64_t getImageFlag_ = 0;
    std::int64_t btnShowFlag_ = 0;
    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    std::shared_ptr<platform::FormDataRequest> requetsData_;
    std::shared_ptr<platform::HttpRequest> requestHttp_;
    // The photo's JPEG and face check while they run.
    std::shared_ptr<UploadPreparation> preparation_;
    ParameterTable parameter_;
    bool netWorkFailedFlag_ = false;

    std::weak_ptr<platform::UIButton> nextBtn_;
    std::weak_ptr<platform::UIImageView> TipView_;
    std::weak_ptr<platform::UIButton> reTakePhoto_;
    std::weak_ptr<platform::UIImageView> bottomBack_;
};

}  // namespace velorin

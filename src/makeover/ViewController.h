#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/net/HttpRequest.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

class AppDelegate;

// The start page of the makeover, the root of its own navigation stack: a tip picture, woman or
// man, the camera-permission check before the camera screen, the settings screen and cancel.
// Loading it refreshes the session's copy of the two settings switches and marks that a makeover
// has been entered in this run.
class ViewController : public platform::UIViewController,
                       public platform::HttpRequestDelegate,
                       public platform::UIAlertViewDelegate,
                       public platform::ProgressOverlayDelegate,
                       public platform::CAAnimationDelegate {
public:
    static constexpr int kLoadingRequestTag = 1;

    std::string_view className() const override { return "ViewController"; }
    std::string_view layoutName() const override { return "ViewController"; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The settings switches of the settings file, copied into the session.
    void initUserInfo();
    // The tip picture: the active HTML bundle slot's, else the app's own.
    static platform::UIImagePtr loadWelcomeAdImg();
    void clickTipViewImage();
    void GetWomanTemplates();
    void GetManTemplates();
    void startCamera();
    void canclePressed();
    void setUpButton();

    // A loading request that nothing in the app sends: GET of `address`, its answer written to the
    // system log, a failure shown as an alert.
    void requestStart(const std::string& address);
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    void alertLogin(const std::string& message);
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;
    void animationDidStop(const platform::CAAnimation& animation, bool finished) override;

    const std::shared_ptr<platform::ProgressOverlay>& HUD() const { return HUD_; }
    std::shared_ptr<platform::UIImageView> TipView() const { return TipView_.lock(); }
    std::shared_ptr<platform::UIButton> WomanStartBtn() const { return WomanStartBtn_.lock(); }
    std::shared_ptr<platform::UIButton> ManStartBtn() const { return ManStartBtn_.lock(); }
    std::shared_ptr<platform::UIButton> cancleBtn() const { return cancleBtn_.lock(); }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ViewController> self();

    std::shared_ptr<AppDelegate> delegateShareData() const { return delegateShareData_.lock(); }
    // The application delegate owns the window and so, through it, this screen: a strong link back
    // would keep both alive in a cycle once the application lets go of its delegate.
    std::weak_ptr<AppDelegate> delegateShareData_;
    std::shared_ptr<platform::ProgressOverlay> HUD_;
    std::shared_ptr<platform::HttpRequest> loadingRequest_;
    std::weak_ptr<platform::UIImageView> TipView_;
    std::weak_ptr<platform::UIButton> WomanStartBtn_;
    std::weak_ptr<platform::UIButton> ManStartBtn_;
    std::weak_ptr<platform::UIButton> cancleBtn_;
};

}  // namespace velorin

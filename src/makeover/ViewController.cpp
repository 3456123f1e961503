/*
 * Runs the makeover start screen. Layout outlets are bound by name into weak fields, and a single
 * static table maps selector strings to handlers, so the buttons and the tap recogniser reach
 * their methods through performAction. On load, the screen keeps a weak link to the app delegate,
 * copies the settings switches into it and shows the tip picture, which shakes when tapped. The
 * woman and man choices record a flag on the delegate and then go through startCamera. startCamera
 * either alerts about the camera permission or pushes the camera screen. The appear and disappear
 * calls bracket an analytics page, and the request callbacks act only on requests carrying
 * kLoadingRequestTag.
 */
#include "makeover/ViewController.h"

#include "app/AppDelegate.h"
#include "home/HtmlBundleSlot.h"
#include "makeover/FullScreenBars.h"
#include "makeover/GPUCameraViewController.h"
#include "platform/audio/AudioServices.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "settings/SetUpViewController.h"
#include "settings/SettingsFile.h"

namespace velorin {

namespace {

// One constant serves both beginPage and endPage, so the two analytics calls always name the same
// page.
constexpr std::string_view kPageName = "PageOne";
constexpr const char* kTipPicture = "pic_0_di";
constexpr double kCameraPushSeconds = 0.8;

// The table is a function-local static, built on first use and shared by respondsToAction and
// performAction, so a selector one accepts is one the other can run. Keys keep the trailing colon,
// the same form given to the tap recogniser in viewDidLoad.
const platform::ActionTable<ViewController>& startActions() {
    static const platform::ActionTable<ViewController> actions{
        {"clickTipViewImage:", &ViewController::clickTipViewImage},
        {"GetWomanTemplates:", &ViewController::GetWomanTemplates},
        {"GetManTemplates:", &ViewController::GetManTemplates},
        {"canclePressed:", &ViewController::canclePressed},
        {"setUpButton:", &ViewController::setUpButton}};
    return actions;
}

}  // namespace

// The fields are weak, so the view hierarchy keeps the outlet views alive and this screen only
// observes them.
platform::OutletBinding ViewController::bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) {
    static const platform::OutletTable<ViewController> outlets{{"TipView", &ViewController::TipView_},
                                                               {"WomanStartBtn", &ViewController::WomanStartBtn_},
                                                               {"ManStartBtn", &ViewController::ManStartBtn_},
                                                               {"cancleBtn", &ViewController::cancleBtn_}};
    return outlets.bind(*this, name, view);
}

bool ViewController::respondsToAction(std::string_view selector) const { return startActions().contains(selector); }

bool ViewController::performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) {
    return startActions().perform(*this, selector, sender, event);
}

std::shared_ptr<ViewController> ViewController::self() {
    // The unchecked cast holds because the object it returns is this ViewController.
    return std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // This is stored first because initUserInfo and the remake-up flag below both reach the
    // delegate through delegateShareData(), which relocks the weak link each time and skips the
    // work once the delegate is gone.
    delegateShareData_ = AppDelegate::shared();
    initUserInfo();
    // Locked once for the whole method; with no TipView outlet bound, the image, the content mode
    // and the tap recogniser are all skipped.
    const auto tipView = TipView_.lock();
    if (tipView) {
        tipView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        tipView->setImage(loadWelcomeAdImg());
    }
    if (delegateShareData()) {
        delegateShareData()->setReMakeUpFlag(true);
    }
    if (tipView) {
        tipView->setUserInteractionEnabled(true);
        // The recogniser keeps this screen and the selector; a tap comes back through
        // performAction to clickTipViewImage.
        tipView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(self(), "clickTipViewImage:"));
    }
}

void ViewController::initUserInfo() {
    if (delegateShareData()) {
        delegateShareData()->setSetup_main_section0(sectionZeroSwitches(loadSettingsFile()));
    }
}

platform::UIImagePtr ViewController::loadWelcomeAdImg() {
    // With kTipPicture this asks the current slot for "welcomeAD/pic_0_di".
    return htmlBundleImage(currentHtmlBundleSlot(), std::string("welcomeAD/") + kTipPicture);
}

void ViewController::clickTipViewImage() {
    // The vibration plays before the outlet check, so it happens even when there is no tip view to
    // shake.
    platform::AudioServicesPlaySystemSound(platform::kSystemSoundID_Vibrate);
    const auto tipView = TipView_.lock();
    if (!tipView) {
        return;
    }
    // The shake runs one 0.05 s sweep from -0.1 to 0.1 and back, five times, with autoreverse: 5 ×
    // 2 × 0.05 = 0.5 s in all.
    platform::CAAnimation shake = platform::CAAnimation::basic("transform.rotation.z");
    shake.fromValue = static_cast<double>(-0.1F);
    shake.toValue = static_cast<double>(0.1F);
    shake.duration = 0.05;
    shake.repeatCount = 5;
    shake.autoreverses = true;
    tipView->layer().addAnimation(shake, "animateLayer", self());
}

void ViewController::animationDidStop(const platform::CAAnimation&, bool) {}

void ViewController::GetWomanTemplates() {
    if (delegateShareData()) {
        // 0 stands for woman and 1 for man. The flag is written before startCamera, so it is set
        // even when the camera is refused.
        delegateShareData()->setWomanManFlag(0);
    }
    startCamera();
}

void ViewController::GetManTemplates() {
    if (delegateShareData()) {
        delegateShareData()->setWomanManFlag(1);
    }
    startCamera();
}

void ViewController::startCamera() {
    const platform::AVAuthorizationStatus status =
        platform::AVCaptureDevice::authorizationStatusForMediaType(platform::AVMediaType::Video);
    // Only Restricted and Denied stop here with an alert; any other status goes on to push the
    // camera screen.
    if (status == platform::AVAuthorizationStatus::Restricted || status == platform::AVAuthorizationStatus::Denied) {
        platform::systemLog("相机权限受限");
        auto alert = std::make_shared<platform::UIAlertController>(
            "无法启动相机", "请为Velorin开启访问相机权限：\n“设置>隐私>相机>Velorin”", platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction("确定", platform::UIAlertActionStyle::Cancel));
        presentViewController(alert, true);
        return;
    }
    const auto stack = navigationController();
    // Without a navigation controller nothing happens at all, not even an alert.
    if (!stack) {
        return;
    }
    auto camera = std::make_shared<GPUCameraViewController>();
    platform::CAAnimation transition = platform::CAAnimation::transition("push", "fromRight");
    transition.duration = kCameraPushSeconds;
    transition.timingFunction = platform::CAMediaTimingFunction::Default;
    // The push is unanimated, and the transition added to the stack view's layer stands in for the
    // usual slide: a 0.8 s push entering from the right.
    stack->pushViewController(camera, false);
    stack->view()->layer().addAnimation(transition);
}

void ViewController::canclePressed() { leave(); }

void ViewController::setUpButton() {
    auto settings = std::make_shared<SetUpViewController>();
    settings->setTitle("设置");
    // The settings screen is presented modally, as the root of a new navigation stack of its own.
    presentViewController(platform::UINavigationController::initWithRootViewController(settings), true);
}

void ViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    platform::AnalyticsClient::shared().beginPage(kPageName);
    // The bars are hidden on every appearance, not only at load.
    hideBarsForFullScreen(*this);
}

void ViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    platform::AnalyticsClient::shared().endPage(kPageName);
}

void ViewController::requestStart(const std::string& address) {
    // Sent without blocking: the main thread never waits for the network.
    loadingRequest_ = platform::HttpRequest::requestWithURL(address);
    loadingRequest_->setDelegate(self());
    loadingRequest_->setTimeOutSeconds(60);
    loadingRequest_->setTag(kLoadingRequestTag);
    loadingRequest_->startAsynchronous();
    HUD_ = std::make_shared<platform::ProgressOverlay>(view());
    HUD_->setLabelText("化妆准备中，请稍后！");
    HUD_->setDelegate(self());
    view()->addSubview(HUD_);
}

void ViewController::requestFinished(platform::HttpRequest& request) {
    // Requests with any other tag are ignored.
    if (request.tag() != kLoadingRequestTag) {
        return;
    }
    if (HUD_) {
        HUD_->hide(true);
    }
    platform::systemLog("GetTemplatesSuceed:" + request.responseString());
}

void ViewController::requestFailed(platform::HttpRequest& request) {
    if (request.tag() != kLoadingRequestTag) {
        return;
    }
    // A failure that carries no error logs the description of a default HttpError.
    platform::systemLog("GetTemplatesFailed:" + request.error().value_or(platform::HttpError{}).description);
    alertLogin("请检查您的网络！");
}

void ViewController::alertLogin(const std::string& message) {
    auto alert = std::make_shared<platform::UIAlertView>("网络连接断开", message, self(), "确认");
    // The alert carries the same tag and names this screen as its delegate, whose click handler
    // does nothing.
    alert->setTag(kLoadingRequestTag);
    alert->show();
}

void ViewController::alertViewClickedButtonAtIndex(platform::UIAlertView&, int) {}

}  // namespace velorin

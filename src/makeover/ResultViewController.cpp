/*
 * Main part of the result screen: it builds the views, routes named actions and outlets, and shows
 * the score and current brow info. It also switches control groups, handles the brow outline and
 * navigation, and keeps track of requests. Settings and caches live in the app's shared session.
 * adjustKeyDic holds templateID and the brow settings, and makeUpResponse holds the answer fields
 * per template. allMadeUpImage and allBrowLineImg hold images per template. Every request goes
 * through start, which records it in running_. requestFinished and requestFailed remove it through
 * forget and, on status 200, hand it by tag to its handler.
 */
#include "makeover/ResultViewController.h"


#include "app/AppDelegate.h"
#include "config/loadParameterPlist.h"
#include "diagnostics/LogWithJson.h"
#include "home/WebViewController.h"
#include "makeover/AdviseViewController.h"
#include "makeover/ImageAddress.h"
#include "makeover/MakeoverRequests.h"
#include "makeover/ProductLink.h"
#include "makeover/ResultTexts.h"
#include "makeover/StartPage.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/CommunityClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "ui/LoadVoice.h"

namespace velorin {

namespace {

constexpr std::string_view kPageName = "PageFive";
constexpr const char* kWaitingText = "处理中，请稍后！";
constexpr const char* kCheckNetworkMessage = "请检查网络信号";

template <class View>
void setHidden(const std::weak_ptr<View>& outlet, bool hidden) {
    if (const auto view = outlet.lock()) {
        view->setHidden(hidden);
    }
}

template <class View>
void setTouchable(const std::weak_ptr<View>& outlet, bool touchable) {
    if (const auto view = outlet.lock()) {
        view->setUserInteractionEnabled(touchable);
    }
}

void setButtonTitle(const std::weak_ptr<platform::UIButton>& outlet, std::string title) {
    if (const auto button = outlet.lock()) {
        button->setTitle(std::move(title), platform::UIControlState::Normal);
    }
}

// respondsToAction and performAction look selectors up here, so an action is reachable only if it
// is listed. "dismissPopup" has no colon, matching the name its tap recognizer was made with.
const platform::ActionTable<ResultViewController>& resultActions() {
    using Screen = ResultViewController;
    static const platform::ActionTable<Screen> actions{
        {"ReTakePhoto:", &Screen::ReTakePhoto},
        {"ThicknessBtn:", &Screen::ThicknessBtn},
        {"AdjustBrow:", &Screen::AdjustBrow},
        {"SaveAndShareBtn:", &Screen::SaveAndShareBtn},
        {"dismissPopup", &Screen::dismissPopup},
        {"browLineBtnPressed:", &Screen::browLineBtnPressed},
        {"productIntroduce:", &Screen::productIntroduce},
        {"adviseView:", &Screen::adviseView},
        {"compareTouchDown:", &Screen::compareTouchDown},
        {"compareTouchUpInside:", &Screen::compareTouchUpInside},
        {"compareTouchUpOutside:", &Screen::compareTouchUpOutside},
        {"browNowBtnPressed:", &Screen::browNowBtnPressed},
        {"btn_S_pressed:", &Screen::btn_S_pressed},
        {"btn_M_pressed:", &Screen::btn_M_pressed},
        {"btn_X_pressed:", &Screen::btn_X_pressed},
        {"SliderMove:", &Screen::SliderMove},
        {"AdjustBlackSelect:", &Screen::AdjustBlackSelect},
        {"AdjustBrownSelect:", &Screen::AdjustBrownSelect},
        {"AdjustBrowCancleBtn:", &Screen::AdjustBrowCancleBtn},
        {"AdjustBrowCheckBtn:", &Screen::AdjustBrowCheckBtn},
        {"navHomeBtnPressed:", &Screen::navHomeBtnPressed},
        {"clickCommunity:", &Screen::clickCommunity},
        {"pinchView:", &Screen::pinchView},
        {"panView:", &Screen::panView},
        {"doubleClickImage:", &Screen::doubleClickImage}};
    return actions;
}

}  // namespace

// Empty for a null map, a missing key or a non-text value, so callers cannot tell these cases
// apart.
std::string ResultViewController::textIn(const platform::Map* map, std::string_view key) {
    const std::string* text = map != nullptr ? map->get(key).text() : nullptr;
    return text != nullptr ? *text : std::string();
}

void ResultViewController::setBackgroundImage(const std::weak_ptr<platform::UIButton>& outlet,
                                              const std::string& name) {
    if (const auto button = outlet.lock()) {
        button->setBackgroundImage(platform::UIImage::imageNamed(name), platform::UIControlState::Normal);
    }
}

ResultViewController::~ResultViewController() {
    // Clears each running request's delegates and cancels it, so no callback reaches a destroyed
    // screen.
    for (const RunningRequest& running : running_) {
        running.request->clearDelegatesAndCancel();
    }
}

platform::OutletBinding ResultViewController::bindOutlet(std::string_view name,
                                                         const std::shared_ptr<platform::UIView>& view) {
    using Screen = ResultViewController;
    // Binds each named view into its weak outlet field.
    static const platform::OutletTable<Screen> outlets{
        {"firstButtonBackground", &Screen::firstButtonBackground_},
        {"ReTakePhotoBtn", &Screen::ReTakePhotoBtn_},
        {"BrowThickness", &Screen::BrowThickness_},
        {"AdjustBrowBtn", &Screen::AdjustBrowBtn_},
        {"SaveAndShare", &Screen::SaveAndShare_},
        {"browLineBtn", &Screen::browLineBtn_},
        {"BrowScore", &Screen::BrowScore_},
        {"productBtn", &Screen::productBtn_},
        {"adviseBtn", &Screen::adviseBtn_},
        {"compareImg", &Screen::compareImg_},
        {"browNowBtn", &Screen::browNowBtn_},
        {"browNowNameBtn", &Screen::browNowNameBtn_},
        {"browNowSizeBtn", &Screen::browNowSizeBtn_},
        {"browNowColorBtn", &Screen::browNowColorBtn_},
        {"secondButtonBackground", &Screen::secondButtonBackground_},
        {"btn_S", &Screen::btn_S_},
        {"btn_M", &Screen::btn_M_},
        {"btn_X", &Screen::btn_X_},
        {"AdjustSliderBtn", &Screen::AdjustSliderBtn_},
        {"AdjustBlackBtn", &Screen::AdjustBlackBtn_},
        {"AdjustBrownBtn", &Screen::AdjustBrownBtn_},
        {"AdjustBrowCancle", &Screen::AdjustBrowCancle_},
        {"AdjustBrowCheck", &Screen::AdjustBrowCheck_},
        {"navHomeBtn", &Screen::navHomeBtn_},
        {"communityBtn", &Screen::communityBtn_}};
    return outlets.bind(*this, name, view);
}

bool ResultViewController::respondsToAction(std::string_view selector) const {
    return resultActions().contains(selector);
}

bool ResultViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                         const platform::UIEvent* event) {
    return resultActions().perform(*this, selector, sender, event);
}

// Order matters. delegateShareData_ and parameter_ come first because every loader reads them.
// table_ must exist before loadMainButton adds it to the view and before mainPageButtonHidden
// touches it. HUD_ must exist before getAllCoursePic, whose failure path hides it.
void ResultViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    delegateShareData_ = AppDelegate::shared();
    parameter_ = loadParameterPlist::loadParameter().value_or(ParameterTable{});
    // The template ids are the keys of womanAndMan[womanManFlag], in the map's iteration order.
    if (const platform::Map* templates = parameter_.get("womanAndMan")[delegateShareData()->womanManFlag()].map()) {
        for (const auto& [templateId, info] : *templates) {
            allBrowInfoList_.push_back(templateId);
        }
    }
    playSound("result");
    delegateShareData()->setReMakeUpFlag(true);
    // Starting from the current settings means the first request clears the cache only if the user
    // has changed something.
    lastAdjustKeyDic_ = delegateShareData()->adjustKeyDic() ? *delegateShareData()->adjustKeyDic() : platform::Map();

    loadMainImg();
    loadRecommendBrowScore();
    showBrowNowInfo();
    loadTableViewScore();
    loadMainButton();
    loadExitSavePageTouch();
    showProgressHUD();

    readyBrowLineFlag_ = false;
    showBrowLineFlag_ = false;
    getAllCoursePic();

    mainPageButtonHidden(false);
    ThicknessAdjustBtnHidden(true);
    BrowAdjustBtnHidden(true);
    makeupSaveFlag_ = false;
}

void ResultViewController::loadMainImg() {
    const platform::Rect screen = platform::UIScreen::mainScreen().bounds();
    const double W = screen.size.width;
    const double H = screen.size.height;
    // The image fills the screen except for the bottom 120 points.
    imageView_ = std::make_shared<platform::UIImageView>(platform::Rect(0, 0, W, H - 120));
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    imageView_->setImage(delegateShareData()->makeUpImage());
    imageView_->setMultipleTouchEnabled(true);
    imageView_->setUserInteractionEnabled(true);

    oldFrame_ = imageView_->frame();
    // For example, with a 375 × 667 screen, oldFrame_ is 375 × 547 and largeFrame_ is (-375, -667,
    // 1125, 1641).
    largeFrame_ = platform::Rect(-W, -H, 3 * oldFrame_.size.width, 3 * oldFrame_.size.height);
    addGestureRecognizerToView(*imageView_);

    view()->addSubview(imageView_);
    auto doubleTap = std::make_shared<platform::UITapGestureRecognizer>(
        std::static_pointer_cast<ResultViewController>(shared_from_this()), "doubleClickImage:");
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->setNumberOfTouchesRequired(1);
    imageView_->addGestureRecognizer(doubleTap);
}

void ResultViewController::addGestureRecognizerToView(platform::UIView& view) {
    const auto self = std::static_pointer_cast<ResultViewController>(shared_from_this());
    view.addGestureRecognizer(std::make_shared<platform::UIPinchGestureRecognizer>(self, "pinchView:"));
    view.addGestureRecognizer(std::make_shared<platform::UIPanGestureRecognizer>(self, "panView:"));
}

void ResultViewController::loadMainButton() {
    const auto root = view();
    const std::shared_ptr<platform::UIView> controls[] = {
        firstButtonBackground_.lock(), ReTakePhotoBtn_.lock(),  BrowThickness_.lock(),
        AdjustBrowBtn_.lock(),         SaveAndShare_.lock(),    browLineBtn_.lock(),
        BrowScore_.lock(),             productBtn_.lock(),      adviseBtn_.lock(),
        compareImg_.lock(),            browNowBtn_.lock(),      browNowNameBtn_.lock(),
        browNowSizeBtn_.lock(),        browNowColorBtn_.lock(), table_,
        secondButtonBackground_.lock(), btn_S_.lock(),          btn_M_.lock(),
        btn_X_.lock(),                 AdjustSliderBtn_.lock(), AdjustBlackBtn_.lock(),
        AdjustBrownBtn_.lock(),        AdjustBrowCancle_.lock(), AdjustBrowCheck_.lock(),
        navHomeBtn_.lock(),            communityBtn_.lock()};
    // Controls are added in array order, so later ones lie above earlier ones.
    for (const std::shared_ptr<platform::UIView>& control : controls) {
        if (control) {
            root->addSubview(control);
        }
    }

    if (const auto slider = AdjustSliderBtn_.lock()) {
        slider->setMinimumValue(0.0);
        slider->setMaximumValue(1.0);
        const platform::Value& density = delegateShareData()->adjustKeyDic()->get("density");
        slider->setValue(density.floatValue().value_or(0.0f), true);
    }
    setColourButtonImages();
    setSizeButtonImages();

    // Flag 1 picks the other score background and disables size S.
    const bool man = delegateShareData()->womanManFlag() == 1;
    setBackgroundImage(BrowScore_, man ? "btn_1handsome" : "btn_1beauty");
    if (const auto small = btn_S_.lock(); small && man) {
        small->setEnabled(false);
    }

    if (const auto community = communityBtn_.lock()) {
        community->setUserInteractionEnabled(true);
        auto tap = std::make_shared<platform::UITapGestureRecognizer>(
            std::static_pointer_cast<ResultViewController>(shared_from_this()), "clickCommunity:");
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        community->addGestureRecognizer(tap);
    }
}

void ResultViewController::showProgressHUD() {
    // Added after the controls, so the overlay lies above them.
    HUD_ = std::make_shared<platform::ProgressOverlay>(view());
    HUD_->setLabelText(kWaitingText);
    view()->addSubview(HUD_);
}

// Empty when no templateID is set.
std::string ResultViewController::currentTemplateId() const {
    return textIn(delegateShareData()->adjustKeyDic().get(), "templateID");
}

// Null when the template is not configured for the current flag.
const platform::Map* ResultViewController::templateInfo(const std::string& templateId) const {
    return parameter_.get("womanAndMan")[delegateShareData()->womanManFlag()][templateId].map();
}

void ResultViewController::loadRecommendBrowScore() {
    // The score comes from the answer stored for the current template; its title stays empty when
    // there is no score.
    const platform::Value& scoreAfter = delegateShareData()->makeUpResponse()->get(currentTemplateId())["scoreAfter"];
    platform::systemLog("MakeUpScore:" + scoreText(scoreAfter).value_or(std::string()));
    setButtonTitle(BrowScore_, scoreTitle(scoreAfter).value_or(std::string()));
}

// The size name is looked up by browSize in browSizeNameAndSize. The colour name is looked up by
// the browColorKey of colour and density in browColorNameAndColor.
void ResultViewController::showBrowNowInfo() {
    browNowShowFlag_ = true;
    const platform::Map* keys = delegateShareData()->adjustKeyDic().get();
    setButtonTitle(browNowNameBtn_, textIn(templateInfo(currentTemplateId()), "browName"));
    setButtonTitle(browNowSizeBtn_, textIn(parameter_.get("browSizeNameAndSize").map(), textIn(keys, "browSize")));
    setButtonTitle(browNowColorBtn_, textIn(parameter_.get("browColorNameAndColor").map(),
                                      browColorKey(textIn(keys, "color"), textIn(keys, "density"))));
}

void ResultViewController::showImage(const platform::UIImagePtr& image) { imageView_->setImage(image); }

// Makes the image the session's made-up image and refreshes the score, the info and the outline.
// getAllCoursePic may start a download.
void ResultViewController::showResult(const platform::UIImagePtr& image) {
    delegateShareData()->setMakeUpImage(image);
    playSound("finished");
    showImage(image);
    loadRecommendBrowScore();
    showBrowNowInfo();
    getAllCoursePic();
}

// table_ is used unchecked, so loadTableViewScore must have run.
void ResultViewController::mainPageButtonHidden(bool hidden) {
    setHidden(firstButtonBackground_, hidden);
    setHidden(BrowScore_, hidden);
    setHidden(compareImg_, hidden);
    table_->setHidden(hidden);
    setHidden(ReTakePhotoBtn_, hidden);
    setHidden(browLineBtn_, hidden);
    setHidden(BrowThickness_, hidden);
    setHidden(AdjustBrowBtn_, hidden);
    setHidden(SaveAndShare_, hidden);
    setHidden(productBtn_, hidden);
    setHidden(adviseBtn_, hidden);
    setHidden(browNowBtn_, hidden);
    setHidden(browNowNameBtn_, hidden);
    setHidden(browNowSizeBtn_, hidden);
    setHidden(browNowColorBtn_, hidden);
    setHidden(navHomeBtn_, hidden);
}

// Covers only the main-page controls; the adjust groups are not switched here.
void ResultViewController::touchAction(bool enabled) {
    setTouchable(compareImg_, enabled);
    table_->setUserInteractionEnabled(enabled);
    setTouchable(ReTakePhotoBtn_, enabled);
    setTouchable(BrowThickness_, enabled);
    setTouchable(AdjustBrowBtn_, enabled);
    setTouchable(SaveAndShare_, enabled);
    setTouchable(productBtn_, enabled);
    setTouchable(adviseBtn_, enabled);
    setTouchable(browNowBtn_, enabled);
    setTouchable(browNowNameBtn_, enabled);
    setTouchable(browNowSizeBtn_, enabled);
    setTouchable(browNowColorBtn_, enabled);
    setTouchable(communityBtn_, enabled);
    setTouchable(navHomeBtn_, enabled);
}

// Cancel, check and the second background belong to both adjust groups, so hiding either group
// hides them too.
void ResultViewController::ThicknessAdjustBtnHidden(bool hidden) {
    setHidden(btn_S_, hidden);
    setHidden(btn_M_, hidden);
    setHidden(btn_X_, hidden);
    setHidden(AdjustBrowCancle_, hidden);
    setHidden(AdjustBrowCheck_, hidden);
    setHidden(secondButtonBackground_, hidden);
}

void ResultViewController::BrowAdjustBtnHidden(bool hidden) {
    setHidden(AdjustBlackBtn_, hidden);
    setHidden(AdjustBrownBtn_, hidden);
    setHidden(AdjustSliderBtn_, hidden);
    setHidden(AdjustBrowCancle_, hidden);
    setHidden(AdjustBrowCheck_, hidden);
    setHidden(secondButtonBackground_, hidden);
}

// Toggles the name, size and colour titles together; the button image shows which state is on.
void ResultViewController::browNowBtnPressed() {
    sendAnalyticsEvent("browNow");
    browNowShowFlag_ = !browNowShowFlag_;
    setBackgroundImage(browNowBtn_, browNowShowFlag_ ? "btn_brownow_0" : "btn_brownow_1");
    setHidden(browNowNameBtn_, !browNowShowFlag_);
    setHidden(browNowSizeBtn_, !browNowShowFlag_);
    setHidden(browNowColorBtn_, !browNowShowFlag_);
}

// While held, the compare control shows the photo from getImage; either touch-up restores the
// made-up image.
void ResultViewController::compareTouchDown() {
    sendAnalyticsEvent("compare");
    showImage(delegateShareData()->getImage());
}

void ResultViewController::compareTouchUpInside() { showImage(delegateShareData()->makeUpImage()); }

void ResultViewController::compareTouchUpOutside() { showImage(delegateShareData()->makeUpImage()); }

// An outline already cached only sets the ready flag. Otherwise it is downloaded from
// "boutlineURL" in the stored answer, and a missing one is passed on as an empty path.
void ResultViewController::getAllCoursePic() {
    const std::string templateId = currentTemplateId();
    if (delegateShareData()->allBrowLineImg()->contains(templateId)) {
        readyBrowLineFlag_ = true;
        return;
    }
    const std::string* path = delegateShareData()->makeUpResponse()->get(templateId)["boutlineURL"].text();
    getBrowLinePicture(path != nullptr ? *path : std::string());
}

void ResultViewController::getBrowLinePicture(const std::string& path) {
    const std::optional<std::string> address = pathImageAddress(parameter_, path);
    if (!address) {
        platform::systemLog("no brow-line address for the path \"" + path + "\"");
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    // The template id travels with the request, so browLineArrived files the image under it.
    start(makeBrowLineImageRequest(*address), currentTemplateId());
}

void ResultViewController::browLineArrived(platform::HttpRequest& request, const std::string& templateId) {
    const platform::UIImagePtr image = platform::UIImage::imageWithData(request.responseData());
    if (!image) {
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    // A download asked for before the template changed keeps to its own template.
    (*delegateShareData()->allBrowLineImg())[templateId] = image;
    if (templateId != currentTemplateId()) {
        return;
    }
    readyBrowLineFlag_ = true;
    // The outline appears, and the overlay goes, only if the user has asked for it and it has not
    // been toggled off since.
    if (showBrowLineFlag_) {
        HUD_->hide(true);
        showImage(image);
    }
}

bool ResultViewController::browLineDownloadRunning(const std::string& templateId) const {
    for (const RunningRequest& running : running_) {
        // Only a brow-line download for this same template counts.
        if (running.request->tag() == ResultScreenTag::browLineImage && running.browLineTemplateId == templateId) {
            return true;
        }
    }
    return false;
}

void ResultViewController::browLineBtnPressed() {
    // Each press toggles between the made-up image and the outline. Without a ready, cached
    // outline the overlay stays until browLineArrived or alertNetFailed hides it.
    if (showBrowLineFlag_) {
        showBrowLineFlag_ = false;
        showImage(delegateShareData()->makeUpImage());
    } else {
        showBrowLineFlag_ = true;
        const std::string templateId = currentTemplateId();
        const SessionState::ImageMap& browLines = delegateShareData()->allBrowLineImg();
        if (const auto browLine = browLines->find(templateId); readyBrowLineFlag_ && browLine != browLines->end()) {
            showImage(browLine->second);
        } else {
            HUD_->show(true);
            // After a failed download nothing would come to take the overlay away: ask again.
            if (!browLineDownloadRunning(templateId)) {
                getAllCoursePic();
            }
        }
    }
    sendAnalyticsEvent("advise_line");
}

void ResultViewController::clickCommunity() {
    platform::systemLog("clickCommunity");
    // Made once and reused on every later tap.
    if (!communityViewController_) {
        communityViewController_ = delegateShareData()->clients().community.feedViewController();
    }
    const auto stack = navigationController();
    if (stack) {
        stack->pushViewController(communityViewController_, true);
    }
    platform::UIApplication::sharedApplication().setStatusBarHidden(false, platform::UIStatusBarAnimation::Slide);
    if (stack && stack->isNavigationBarHidden()) {
        stack->setNavigationBarHidden(false, false);
    }
}

void ResultViewController::adviseView() {
    sendAnalyticsEvent("advise");
    if (const auto stack = navigationController()) {
        stack->pushViewController(std::make_shared<AdviseViewController>(), true);
    }
}

void ResultViewController::productIntroduce() {
    sendAnalyticsEvent("productBtn");
    sendAnalyticsEvent("EnterTaobao");
    openProductLink(delegateShareData()->purhaseURL());
}

void ResultViewController::navHomeBtnPressed() {
    // When the photo has been saved, the screen goes home at once. Otherwise the alert's first
    // button cancels, and any other button calls goHome(false).
    if (makeupSaveFlag_) {
        goHome(true);
        return;
    }
    auto alert = std::make_shared<platform::UIAlertView>(
        "照片未保存", "照片还未保存，确定当前放弃编辑？", std::static_pointer_cast<ResultViewController>(shared_from_this()),
        "取消", std::vector<std::string>{"确定"});
    alert->setTag(kUnsavedAlertTag);
    alert->show();
}

// Both paths present a new stack with WebViewController at its root; only keepStack keeps it in
// navController_.
void ResultViewController::goHome(bool keepStack) {
    auto stack = platform::UINavigationController::initWithRootViewController(std::make_shared<WebViewController>());
    if (keepStack) {
        navController_ = stack;
    }
    presentViewController(std::move(stack), true);
}

void ResultViewController::presentInNewStack(std::shared_ptr<platform::UIViewController> root) {
    presentViewController(platform::UINavigationController::initWithRootViewController(std::move(root)), true);
}

void ResultViewController::ReTakePhoto() {
    sendAnalyticsEvent("takePhotoAgain");
    presentInNewStack(makeStartPage());
}

void ResultViewController::alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) {
    // Index 0 is the cancel button, so any other button confirms.
    if (alertView.tag() == kUnsavedAlertTag && buttonIndex != 0) {
        goHome(false);
    }
}

void ResultViewController::viewWillAppear(bool animated) {
    platform::systemLog("TT6");
    UIViewController::viewWillAppear(animated);
    delegateShareData()->clients().analytics.beginPage(kPageName);
    // Hides the status bar and navigation bar; clickCommunity shows them again.
    platform::UIApplication::sharedApplication().setStatusBarHidden(true, platform::UIStatusBarAnimation::Slide);
    if (const auto stack = navigationController(); stack && !stack->isNavigationBarHidden()) {
        stack->setNavigationBarHidden(true, false);
    }
}

void ResultViewController::viewWillDisappear(bool animated) {
    platform::systemLog("TT7");
    UIViewController::viewWillDisappear(animated);
    delegateShareData()->clients().analytics.endPage(kPageName);
}

void ResultViewController::sendAnalyticsEvent(std::string_view name) {
    delegateShareData()->clients().analytics.event(name);
}

// Each call replaces the player kept in loadVoice_.
void ResultViewController::playSound(std::string_view name) { loadVoice_ = LoadVoice::loadSaveImgSound(name); }

void ResultViewController::start(const std::shared_ptr<platform::HttpRequest>& request,
                                 std::string browLineTemplateId) {
    // The delegate is set and the request recorded before it starts, so even a quick finish finds
    // it in running_. browLineTemplateId is empty for requests that are not brow-line downloads.
    request->setDelegate(std::static_pointer_cast<ResultViewController>(shared_from_this()));
    running_.push_back({request, std::move(browLineTemplateId)});
    request->startAsynchronous();
}

// Returns the recorded template id and erases the entry; it returns empty when the request is not
// found.
std::string ResultViewController::forget(const platform::HttpRequest& request) {
    for (auto running = running_.begin(); running != running_.end(); ++running) {
        if (running->request.get() == &request) {
            std::string templateId = std::move(running->browLineTemplateId);
            running_.erase(running);
            return templateId;
        }
    }
    return std::string();
}

void ResultViewController::requestFinished(platform::HttpRequest& request) {
    // Removed first, so the request has left running_ before any handler starts the next one. Tags
    // not listed below are ignored.
    const std::string browLineTemplateId = forget(request);
    platform::systemLog("statusCode:" + std::to_string(request.responseStatusCode()));
    platform::systemLog("statusMessage:" + request.responseStatusMessage());
    if (request.responseStatusCode() != 200) {
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    switch (request.tag()) {
        case ResultScreenTag::makeover:
            makeoverAnswered(request);
            break;
        case ResultScreenTag::resultImage:
            resultImageArrived(request);
            break;
        case ResultScreenTag::browLineImage:
            browLineArrived(request, browLineTemplateId);
            break;
        default:
            break;
    }
}

void ResultViewController::requestFailed(platform::HttpRequest& request) {
    forget(request);
    // With no error, the default error's description is logged.
    platform::systemLog("Failed:" + request.error().value_or(platform::HttpError{}).description);
    alertNetFailed(kCheckNetworkMessage);
}

}  // namespace velorin

/*
 * Runs the upload screen as a chain of steps. viewDidLoad builds the layout, resets the session
 * and starts the off-thread JPEG and face check. Its result starts the photo upload, whose answer
 * starts the makeover request, whose answer starts the result-image download. All three requests
 * report to requestFinished, which dispatches on the request tag. getImageFlag_ records that the
 * image arrived, btnShowFlag_ that next was pressed before it did, and netWorkFailedFlag_ that a
 * network alert was dismissed, so the next press retries. Every alert closes the waiting overlay,
 * and the no-face alert also leaves the screen.
 */
#include "makeover/CourseViewController.h"

#include <array>
#include <random>

#include "app/AppDelegate.h"
#include "config/loadParameterPlist.h"
#include "diagnostics/LogWithJson.h"
#include "makeover/BrowAdjustKeys.h"
#include "makeover/ImageAddress.h"
#include "makeover/MakeUpAnswer.h"
#include "makeover/MakeoverRequests.h"
#include "makeover/ResultViewController.h"
#include "makeover/UploadAnswer.h"
#include "makeover/UploadPreparation.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/LineBreaks.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "ui/ClickImage.h"

namespace velorin {

namespace {

// The page name reported to analytics between appearing and disappearing.
constexpr std::string_view kPageName = "PageFour";
constexpr const char* kWaitingText = "正在画眉中，请稍后！";
constexpr const char* kRetakeMessage = "请重新上传！";
constexpr const char* kCheckNetworkMessage = "请检查网络信号！";

// Gives an empty string for a null map, a missing key or a non-text value.
std::string textIn(const platform::SharedMap& map, std::string_view key) {
    const std::string* text = map ? map->get(key).text() : nullptr;
    return text != nullptr ? *text : std::string();
}

// One static table serves both respondsToAction and performAction, so the two cannot disagree
// about which selectors exist.
const platform::ActionTable<CourseViewController>& courseActions() {
    static const platform::ActionTable<CourseViewController> actions{
        {"nextBtnPressed:", &CourseViewController::nextBtnPressed},
        {"reTakePhotoPressed:", &CourseViewController::reTakePhotoPressed}};
    return actions;
}

}  // namespace

// The check still running is given up, not waited for: the main thread keeps drawing while it ends.
CourseViewController::~CourseViewController() {
    // If the completion still runs after this, its weak pointer no longer locks, so it does
    // nothing.
    if (preparation_) {
        preparation_->abandon();
    }
}

platform::OutletBinding CourseViewController::bindOutlet(std::string_view name,
                                                         const std::shared_ptr<platform::UIView>& view) {
    // Layout names map to weak fields; the view hierarchy owns the views.
    static const platform::OutletTable<CourseViewController> outlets{
        {"nextBtn", &CourseViewController::nextBtn_},
        {"TipView", &CourseViewController::TipView_},
        {"reTakePhoto", &CourseViewController::reTakePhoto_},
        {"bottomBack", &CourseViewController::bottomBack_}};
    return outlets.bind(*this, name, view);
}

bool CourseViewController::respondsToAction(std::string_view selector) const {
    return courseActions().contains(selector);
}

bool CourseViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                         const platform::UIEvent* event) {
    return courseActions().perform(*this, selector, sender, event);
}

void CourseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // This must come before loadMainPage and the session reset, which both read through the
    // delegate.
    delegateShareData_ = AppDelegate::shared();
    getImageFlag_ = 0;
    btnShowFlag_ = 0;
    netWorkFailedFlag_ = false;
    loadMainPage();
    // A configuration that fails to load leaves an empty table rather than stopping the screen. It
    // is loaded before the session reset and the upload, which both read it.
    parameter_ = loadParameterPlist::loadParameter().value_or(ParameterTable{});
    initializeDelegateShareData();
    upLoadImg();
    // The overlay is added last so it lies above every layout view; nextBtnPressed and the answers
    // show and hide it.
    showProgressHUD();
}

void CourseViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    platform::AnalyticsClient::shared().beginPage(kPageName);
}

void CourseViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    platform::AnalyticsClient::shared().endPage(kPageName);
}

std::int32_t CourseViewController::getRandomNumber(std::int32_t a, std::int32_t b) {
    // The generator is seeded once and shared by every call.
    static std::mt19937 generator{std::random_device{}()};
    const std::uint32_t r = static_cast<std::uint32_t>(generator());
    // The result lies in [a, b) when a < b, and the subtraction wraps rather than overflowing. For
    // example, a = 0 and b = 5 give r % 5, which is 0 to 4, a valid index into the five tips.
    const auto result = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                                  r % (static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a)));
    platform::systemLog("random:" + std::to_string(result));
    return result;
}

void CourseViewController::loadMainPage() {
    const platform::Rect screen = platform::UIScreen::mainScreen().bounds();
    const double W = screen.size.width;
    const double H = screen.size.height;
    // On a 400 × 800 screen the photo frame is (80, 336, 240, 384): the middle 60% of the width,
    // from 42% to 90% of the height.
    auto photoView = std::make_shared<ClickImage>(platform::Rect(0.2 * W, 0.42 * H, 0.6 * W, 0.48 * H));
    photoView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    photoView->setBackgroundColor(platform::UIColor::white());
    photoView->setImage(delegateShareData()->getImage());
    photoView->canClickIt(true);

    static const std::array<const char*, 5> tips{"bgd1", "bgd2", "bgd3", "bgd4", "bgd5"};
    if (const auto tipView = TipView_.lock()) {
        // One of the five tip images is picked at random each time the screen loads.
        tipView->setImage(platform::UIImage::imageNamed(tips.at(static_cast<std::size_t>(getRandomNumber(0, 5)))));
        tipView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    }

    // Adding the layout's views again brings each to the front, above the photo.
    const auto root = view();
    root->addSubview(photoView);
    // An outlet the layout did not bind locks to null and is skipped below.
    const std::array<std::shared_ptr<platform::UIView>, 4> layoutViews{TipView_.lock(), bottomBack_.lock(),
                                                                        nextBtn_.lock(), reTakePhoto_.lock()};
    for (const std::shared_ptr<platform::UIView>& layoutView : layoutViews) {
        if (layoutView) {
            root->addSubview(layoutView);
        }
    }
}

void CourseViewController::initializeDelegateShareData() {
    // Each container is fresh, so answers from an earlier try-on cannot mix into this one. The
    // brow settings come last, from the parameter_ that viewDidLoad has just loaded.
    delegateShareData()->setAllMadeUpImage(std::make_shared<SessionState::ImageMap::element_type>());
    delegateShareData()->setRecommendBrow(platform::makeSharedList());
    delegateShareData()->setMakeUpResponse(platform::makeSharedMap());
    delegateShareData()->setAllBrowLineImg(std::make_shared<SessionState::ImageMap::element_type>());
    delegateShareData()->setAdjustKeyDic(
        makeBrowAdjustKeys(parameter_, delegateShareData()->womanManFlag(), platform::UserDefaults::standard()));
}

// The JPEG loop and the face check run off the main thread, so that the screen keeps moving while
// they work; the upload starts from the main run loop once they are done.
void CourseViewController::upLoadImg() {
    const std::weak_ptr<CourseViewController> screen = std::static_pointer_cast<CourseViewController>(shared_from_this());
    preparation_ = UploadPreparation::start(delegateShareData()->getImage(), uploadImageSizeLimit(parameter_),
                                            [screen](PreparedUpload prepared) {
                                                if (const auto alive = screen.lock()) {
                                                    alive->uploadPrepared(std::move(prepared));
                                                }
                                            });
}

void CourseViewController::uploadPrepared(PreparedUpload prepared) {
    // The handle is dropped first, so a later retake or the destructor does not abandon work that
    // has already finished.
    preparation_.reset();
    // Without a face the upload is not sent; the no-face alert's button then leaves the screen.
    if (!prepared.faceFound) {
        alertNoFace(kRetakeMessage);
        return;
    }
    // Missing device info gives empty strings for both the id and the model.
    const std::string userId = textIn(delegateShareData()->deviceInfo(), "UUID");
    const std::string model = textIn(delegateShareData()->deviceInfo(), "deviceType");
    platform::systemLog("imageName:" + uploadFileName(userId, model));
    // requetsData_ holds the upload and is reused later for the makeover request.
    start(requetsData_, makePhotoUploadRequest(parameter_, delegateShareData()->womanManFlag(),
                                               std::move(prepared.jpeg), userId, model));
}

void CourseViewController::showProgressHUD() {
    HUD_ = std::make_shared<platform::ProgressOverlay>(view());
    HUD_->setDelegate(std::static_pointer_cast<CourseViewController>(shared_from_this()));
    HUD_->setLabelText(kWaitingText);
    view()->addSubview(HUD_);
}

template <class Request>
void CourseViewController::start(std::shared_ptr<Request>& field, std::shared_ptr<Request> request) {
    // The new request replaces the one held in the field, whether or not it is null. A null
    // request means the configuration gave no server address, so the network alert is raised
    // instead of sending. Otherwise this screen becomes the delegate, so the answer comes back to
    // requestFinished or requestFailed.
    field = std::move(request);
    if (!field) {
        platform::systemLog("the configuration names no address for the makeover server");
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    field->setDelegate(std::static_pointer_cast<CourseViewController>(shared_from_this()));
    field->startAsynchronous();
}

void CourseViewController::requestFinished(platform::HttpRequest& request) {
    platform::systemLog("statusCode:" + std::to_string(request.responseStatusCode()));
    platform::systemLog("statusMessage:" + request.responseStatusMessage());
    // Any status other than 200 ends in the network alert, whichever request it answers; the tag
    // is not consulted.
    if (request.responseStatusCode() != 200) {
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    // An unknown tag is ignored, leaving the overlay as it is.
    switch (request.tag()) {
        case UploadScreenTag::photoUpload:
            uploadAnswered(request);
            break;
        case UploadScreenTag::makeover:
            makeoverAnswered(request);
            break;
        case UploadScreenTag::resultImage:
            resultImageArrived(request);
            break;
        default:
            break;
    }
}

void CourseViewController::requestFailed(platform::HttpRequest& request) {
    // A request with no error object is read as a default HttpError.
    const platform::HttpError error = request.error().value_or(platform::HttpError{});
    platform::systemLog("Failed:" + error.description);
    platform::systemLog("errorCode:" + std::to_string(error.code));
    // A cancelled request raises no alert.
    if (error.code != platform::HttpError::Cancelled) {
        alertNetFailed(kCheckNetworkMessage);
    }
}

void CourseViewController::uploadAnswered(platform::HttpRequest& request) {
    const std::string body = request.responseString();
    platform::systemLog("LoadImageRequest:" + body);
    const UploadAnswer answer = readUploadAnswer(request.responseStatusCode(), body, delegateShareData()->womanManFlag());
    // A rejected upload logs the server's reason and ends like a missing face.
    if (answer.verdict != AnswerVerdict::Accepted) {
        const std::string* reason = answer.fields.get("reason").text();
        platform::systemLog("reason:" + (reason != nullptr ? *reason : std::string()));
        alertNoFace(kRetakeMessage);
        return;
    }
    if (answer.pictureId) {
        // The id comes from the server: it must not add lines of its own to the action log.
        LogWithJson::actionToLog("PictureID:" + platform::withoutLineBreaks(*answer.pictureId));
    }
    // An absent link is stored as an empty string.
    delegateShareData()->setPurhaseURL(answer.externalLink.value_or(std::string()));
    platform::List& recommendBrow = *delegateShareData()->recommendBrow();
    for (const std::string& templateId : answer.recommendedTemplateIds) {
        platform::systemLog("recommendBrow:" + templateId);
        // Ids are appended in the server's order to the list that initializeDelegateShareData
        // emptied.
        recommendBrow.emplace_back(templateId);
    }
    // The first recommendation becomes the template for the makeover. With none, the configured
    // "templateID" stays.
    if (!recommendBrow.empty()) {
        delegateShareData()->adjustKeyDic()->set("templateID", recommendBrow.front());
    }
    sendMakeoverRequest();
}

void CourseViewController::sendMakeoverRequest() {
    start(requetsData_, makeUploadScreenMakeoverRequest(parameter_, *delegateShareData()->adjustKeyDic(),
                                                        delegateShareData()->womanManFlag()));
}

void CourseViewController::makeoverAnswered(platform::HttpRequest& request) {
    const MakeUpAnswer answer = readMakeUpAnswer(request.responseStatusCode(), request.responseString());
    const std::string* resultURL = answer.fields.get("resultURL").text();
    // A missing or empty "resultURL" counts as a rejection, since there would be nothing to
    // download.
    if (answer.verdict != AnswerVerdict::Accepted || resultURL == nullptr || resultURL->empty()) {
        alertNoFace(kRetakeMessage);
        return;
    }
    // The answer is filed under the template that was asked for; the cat overlay later reads its
    // "difference" from here.
    delegateShareData()->makeUpResponse()->set(currentTemplateId(), answer.fields);
    const std::optional<std::string> address = resultImageAddress(parameter_, *resultURL);
    platform::systemLog("downloadURL:" + address.value_or(std::string()));
    // Without an address, start receives null and raises the network alert. The download uses
    // requestHttp_ so the form request stays separate.
    start(requestHttp_, address ? makeUploadScreenResultImageRequest(*address) : nullptr);
}

void CourseViewController::resultImageArrived(platform::HttpRequest& request) {
    const platform::UIImagePtr image = platform::UIImage::imageWithData(request.responseData());
    if (image) {
        delegateShareData()->setMakeUpImage(image);
        // Without a recommendation the image is filed under the template that was asked for.
        const platform::List& recommendBrow = *delegateShareData()->recommendBrow();
        const std::string* best = recommendBrow.empty() ? nullptr : recommendBrow.front().text();
        (*delegateShareData()->allMadeUpImage())[best != nullptr ? *best : currentTemplateId()] = image;
        // This lets a later press of next go straight to the results.
        getImageFlag_ = 1;
    } else {
        alertNetFailed(kCheckNetworkMessage);
    }
    // This handles a press of next made while the image was awaited. The overlay closes here, and
    // results open only if an image came; otherwise the network alert was raised above.
    if (btnShowFlag_ == 1) {
        HUD_->hide(true);
        if (image) {
            presentResultScreen();
        }
    }
}

std::string CourseViewController::currentTemplateId() const {
    // Returns empty when the settings hold no text "templateID".
    return textIn(delegateShareData()->adjustKeyDic(), "templateID");
}

void CourseViewController::nextBtnPressed() {
    // If the image is already there, the results open at once. Otherwise the press is recorded so
    // that resultImageArrived opens them.
    if (getImageFlag_ == 1) {
        presentResultScreen();
        return;
    }
    HUD_->show(true);
    btnShowFlag_ = 1;
    // After a dismissed network alert, pressing next restarts the whole chain from the JPEG step
    // and uploads the photo again.
    if (netWorkFailedFlag_) {
        netWorkFailedFlag_ = false;
        upLoadImg();
    }
}

void CourseViewController::presentResultScreen() {
    presentViewController(platform::UINavigationController::initWithRootViewController(
                              std::make_shared<ResultViewController>()),
                          true);
}

void CourseViewController::reTakePhotoPressed() {
    // The preparation is abandoned and both requests are cancelled with their delegates cleared
    // before leaving. This way no answer or alert reaches the screen afterwards.
    if (preparation_) {
        preparation_->abandon();
    }
    if (requetsData_) {
        requetsData_->clearDelegatesAndCancel();
    }
    if (requestHttp_) {
        requestHttp_->clearDelegatesAndCancel();
    }
    cancleCurrentView();
}

void CourseViewController::cancleCurrentView() {
    leave();
}

void CourseViewController::alertNoFace(const std::string& message) {
    showAlert("人脸图像不清晰", message, kNoFaceAlertTag);
}

void CourseViewController::alertNetFailed(const std::string& message) {
    showAlert("网络连接失败", message, kNetFailedAlertTag);
}

void CourseViewController::showAlert(const std::string& title, const std::string& message, int tag) {
    // The alert reports back to this screen's alertViewClickedButtonAtIndex, where the tag tells
    // the two kinds apart.
    auto alert = std::make_shared<platform::UIAlertView>(
        title, message, std::static_pointer_cast<CourseViewController>(shared_from_this()), "确认");
    alert->setTag(tag);
    alert->show();
}

void CourseViewController::alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int) {
    // Either alert closes the overlay. The no-face alert leaves the screen, while a network
    // failure only sets the flag so that the next press of next retries.
    HUD_->hide(true);
    if (alertView.tag() == kNoFaceAlertTag) {
        cancleCurrentView();
    } else if (alertView.tag() == kNetFailedAlertTag) {
        netWorkFailedFlag_ = true;
    }
}

}  // namespace velorin

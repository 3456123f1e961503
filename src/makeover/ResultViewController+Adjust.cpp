/*
 * Runs the brow-adjustment mode of the result screen: it enters colour or thickness adjustment,
 * applies each change, follows the makeover request to its result image, and then undoes or keeps
 * the changes. Entering a mode records an undo point in templeInfo_, holding the shared settings
 * and the current image. AdjustBrowCancleBtn restores from that point, and AdjustBrowCheckBtn
 * stores the choices in user defaults. Each change is written into the shared adjustKeyDic and
 * followed by AdjustBrowRequest. That request's accepted answer leads to a second request for the
 * result image. Any failure along the way ends in alertNetFailed, which hides the overlay and
 * shows at most one alert at a time.
 */
#include <array>

#include "app/AppDelegate.h"
#include "makeover/AdjustButtonImages.h"
#include "makeover/ImageAddress.h"
#include "makeover/MakeUpAnswer.h"
#include "makeover/MakeoverRequests.h"
#include "makeover/ResultTexts.h"
#include "makeover/ResultViewController.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/UserDefaults.h"

namespace velorin {

namespace {

constexpr const char* kCheckNetworkMessage = "请检查网络信号";
// These are the three settings that Cancel restores and whose change makes every cached made-up
// image stale. templateID is not among them, so switching templates keeps the cache.
constexpr std::array kAdjustedKeys{"density", "color", "browSize"};

}  // namespace

void ResultViewController::takeUndoPoint() {
    // Taken on entry to each adjust mode. AdjustBrowCancleBtn puts these settings and this image
    // back.
    templeInfo_ = {*delegateShareData()->adjustKeyDic(), delegateShareData()->makeUpImage()};
}

// Colour mode hides the main controls, shows the colour buttons and the slider, and then records
// the undo point.
void ResultViewController::AdjustBrow() {
    sendAnalyticsEvent("browColor");
    mainPageButtonHidden(true);
    BrowAdjustBtnHidden(false);
    takeUndoPoint();
}

void ResultViewController::ThicknessBtn() {
    sendAnalyticsEvent("thickness");
    mainPageButtonHidden(true);
    ThicknessAdjustBtnHidden(false);
    takeUndoPoint();
}

void ResultViewController::AdjustBrownSelect() { chooseColour("brown1"); }

void ResultViewController::AdjustBlackSelect() { chooseColour("black"); }

// The button images are redrawn only when the setting really changed. A tap on the colour already
// chosen sends no request.
void ResultViewController::chooseColour(const std::string& colour) {
    if (changeSetting("color", colour)) {
        setColourButtonImages();
    }
}

// Returns false and does nothing when the stored text already equals value; otherwise it stores
// the value and starts a makeover request. A key with no text compares as the empty string.
bool ResultViewController::changeSetting(const char* key, const std::string& value) {
    platform::Map& keys = *delegateShareData()->adjustKeyDic();
    if (textIn(&keys, key) == value) {
        return false;
    }
    keys.set(key, value);
    AdjustBrowRequest();
    return true;
}

// Unlike the buttons, every slider move sends a request, even when the rounded text stays the
// same. For example, 0.501 and 0.504 both give "0.50"; AdjustKeyDicChanged then reports no change,
// so the cache is kept, but the request still goes out.
void ResultViewController::SliderMove() {
    const auto slider = AdjustSliderBtn_.lock();
    const std::string density = densityTextForSliderValue(static_cast<float>(slider->value()));
    platform::systemLog("sliderValue:" + density);
    delegateShareData()->adjustKeyDic()->set("density", density);
    AdjustBrowRequest();
}

void ResultViewController::btn_S_pressed() { chooseSize("S"); }

void ResultViewController::btn_M_pressed() { chooseSize("M"); }

// The X button stands for size "L".
void ResultViewController::btn_X_pressed() { chooseSize("L"); }

void ResultViewController::chooseSize(const std::string& size) {
    if (changeSetting("browSize", size)) {
        setSizeButtonImages();
    }
}

void ResultViewController::setColourButtonImages() {
    // Both colour buttons get their images picked by the stored "color" text, so this also serves
    // after an undo.
    const ColourButtonImages images = colourButtonImages(textIn(delegateShareData()->adjustKeyDic().get(), "color"));
    setBackgroundImage(AdjustBrownBtn_, images.brown);
    setBackgroundImage(AdjustBlackBtn_, images.black);
}

void ResultViewController::setSizeButtonImages() {
    const SizeButtonImages images = sizeButtonImages(textIn(delegateShareData()->adjustKeyDic().get(), "browSize"));
    setBackgroundImage(btn_S_, images.small);
    setBackgroundImage(btn_M_, images.medium);
    setBackgroundImage(btn_X_, images.large);
}

// Compares only the three adjusted keys with lastAdjustKeyDic_ and copies each differing one over,
// so a change is reported once. For example, density 0.50 to 0.60 gives true and records 0.60; a
// second call with nothing new gives false.
bool ResultViewController::AdjustKeyDicChanged() {
    const platform::Map& keys = *delegateShareData()->adjustKeyDic();
    bool changed = false;
    for (const char* key : kAdjustedKeys) {
        if (keys.get(key) != lastAdjustKeyDic_.get(key)) {
            lastAdjustKeyDic_.set(key, keys.get(key));
            changed = true;
        }
    }
    return changed;
}

void ResultViewController::AdjustBrowRequest() {
    if (AdjustKeyDicChanged()) {
        // An empty map means no template's earlier image is reused, because those images were made
        // with the old density, colour or size.
        delegateShareData()->setAllMadeUpImage(std::make_shared<SessionState::ImageMap::element_type>());
    }
    // The overlay stays until resultImageArrived or alertNetFailed hides it.
    HUD_->show(true);
    const auto request = makeResultScreenMakeoverRequest(parameter_, *delegateShareData()->adjustKeyDic());
    // An empty request means the configuration names no address for it.
    if (!request) {
        platform::systemLog("the configuration names no address for the makeover request");
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    start(request);
}

// Second step of the chain. The fields of an accepted answer are stored under the current template
// id, where loadRecommendBrowScore and getAllCoursePic read "scoreAfter" and "boutlineURL". The
// result image is then fetched from "resultURL", and a missing one is passed on as empty text.
void ResultViewController::makeoverAnswered(platform::HttpRequest& request) {
    const MakeUpAnswer answer = readMakeUpAnswer(request.responseStatusCode(), request.responseString());
    if (answer.verdict != AnswerVerdict::Accepted) {
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    // Stored before the image address is checked, so a later failure still leaves the new fields
    // in place.
    delegateShareData()->makeUpResponse()->set(currentTemplateId(), answer.fields);
    const std::string* resultURL = answer.fields.get("resultURL").text();
    const std::optional<std::string> address = resultImageAddress(parameter_, resultURL ? *resultURL : "");
    if (!address) {
        platform::systemLog("no result image address in the makeover answer");
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    start(makeResultScreenResultImageRequest(*address));
}

// Final step: hides the overlay, caches the decoded image and shows it through showResult. The
// cache key is the template id at arrival, not at the time of the request.
void ResultViewController::resultImageArrived(platform::HttpRequest& request) {
    HUD_->hide(true);
    const platform::UIImagePtr image = platform::UIImage::imageWithData(request.responseData());
    if (!image) {
        alertNetFailed(kCheckNetworkMessage);
        return;
    }
    (*delegateShareData()->allMadeUpImage())[currentTemplateId()] = image;
    showResult(image);
}

void ResultViewController::alertNetFailed(const std::string& message) {
    playSound("err");
    HUD_->hide(true);
    // Requests are neither queued nor cancelled, so one outage can fail many of them at once; one
    // alert on show tells the user as much as a pile of them.
    if (netFailedAlert_ && netFailedAlert_->isVisible()) {
        platform::systemLog("network alert already on show: " + message);
        return;
    }
    // The alert's delegate is this screen, but alertViewClickedButtonAtIndex acts only on
    // kUnsavedAlertTag, so this alert's button just closes it.
    netFailedAlert_ = std::make_shared<platform::UIAlertView>(
        "网络连接失败", message, std::static_pointer_cast<ResultViewController>(shared_from_this()), "确认");
    netFailedAlert_->setTag(kNetFailedAlertTag);
    netFailedAlert_->show();
}

// Cancel restores the image and the three settings from the undo point, then redraws the slider
// and buttons; no request is sent. A key missing from the undo point keeps its present value.
// lastAdjustKeyDic_ still holds the last values sent, so a later request clears the cache if the
// restored values differ from those.
void ResultViewController::AdjustBrowCancleBtn() {
    delegateShareData()->setMakeUpImage(templeInfo_.makeUpImage);
    showImage(templeInfo_.makeUpImage);
    platform::Map& keys = *delegateShareData()->adjustKeyDic();
    for (const char* key : kAdjustedKeys) {
        if (const platform::Value* value = templeInfo_.adjustKeyDic.find(key)) {
            keys.set(key, *value);
        }
    }
    if (const auto slider = AdjustSliderBtn_.lock()) {
        // A density that is missing or not numeric puts the slider at 0.
        slider->setValue(keys.get("density").floatValue().value_or(0.0f), true);
    }
    setColourButtonImages();
    setSizeButtonImages();
    mainPageButtonHidden(false);
    ThicknessAdjustBtnHidden(true);
    BrowAdjustBtnHidden(true);
}

// Confirm keeps the current image and settings, stores the choices and refreshes the name, size
// and colour titles. It also marks the photo unsaved, so the home button asks before leaving.
void ResultViewController::AdjustBrowCheckBtn() {
    mainPageButtonHidden(false);
    ThicknessAdjustBtnHidden(true);
    BrowAdjustBtnHidden(true);
    storeAdjustments();
    showBrowNowInfo();
    makeupSaveFlag_ = false;
}

// Stores color, density and browSize as entry womanManFlag of the "allMakeUpInfo" list in user
// defaults; any flag other than 0 or 1 stores nothing. For example, with an empty stored list and
// flag 1, entry 0 becomes configured adjustKeyDic[0], and entry 1 is pushed and then replaced by
// the choices.
void ResultViewController::storeAdjustments() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const platform::Value stored = defaults.objectForKey("allMakeUpInfo");
    // A stored value that is not a list is replaced by a fresh list.
    platform::List allMakeUpInfo = stored.list() != nullptr ? *stored.list() : platform::List();
    const std::int64_t womanManFlag = delegateShareData()->womanManFlag();
    if (womanManFlag != 0 && womanManFlag != 1) {
        platform::systemLog("no stored choices for the gender " + std::to_string(womanManFlag));
        return;
    }
    const auto gender = static_cast<std::size_t>(womanManFlag);
    // A list that lacks this gender's entry is filled up with the configured defaults first, so the
    // other entries keep their place.
    const platform::Value& configured = parameter_.get("adjustKeyDic");
    while (allMakeUpInfo.size() <= gender) {
        // A configured entry that is not a map is stored as an empty map.
        const platform::Value& fallback = configured[allMakeUpInfo.size()];
        allMakeUpInfo.push_back(fallback.map() != nullptr ? fallback : platform::Value(platform::Map()));
    }
    const platform::Map& keys = *delegateShareData()->adjustKeyDic();
    platform::Map choices;
    for (const char* key : {"color", "density", "browSize"}) {
        if (const platform::Value* value = keys.find(key)) {
            choices.set(key, *value);
        }
    }
    allMakeUpInfo[gender] = platform::Value(std::move(choices));
    defaults.setObject("allMakeUpInfo", platform::Value(std::move(allMakeUpInfo)));
}

}  // namespace velorin

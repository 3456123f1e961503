#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/StoreVersion.h"
#include "platform/net/FormDataRequest.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/values/Json.h"

namespace velorin {
namespace {

constexpr const char* kUpdateAlertDateKey = "updateAlertDate";

std::string textOr(const platform::Value& value, std::string fallback) {
    return value.text() != nullptr ? *value.text() : fallback;
}

// The screen on top of everything the root stack shows, so that the alert is seen over a screen
// that the stack already presents (the start page, another alert) instead of being dropped.
std::shared_ptr<platform::UIViewController> topmostScreen(std::shared_ptr<platform::UIViewController> screen) {
    while (screen && screen->presentedViewController()) {
        screen = screen->presentedViewController();
    }
    return screen;
}

}  // namespace

void AppDelegate::checkVersion(const std::string& address) {
    const auto request = platform::FormDataRequest::requestWithURL(address);
    request->setRequestMethod("POST");
    request->setDelegate(weak_from_this());
    request->startAsynchronous();
    storeLookup_ = request;
}

void AppDelegate::requestFailed(platform::HttpRequest& /*request*/) {}

void AppDelegate::requestFinished(platform::HttpRequest& request) {
    const std::optional<platform::Value> answer = platform::parseJson(request.responseString());
    const platform::List* results = answer ? (*answer)["results"].list() : nullptr;
    if (results == nullptr || results->empty()) {
        return;
    }
    const platform::Value& entry = (*results)[0];
    const std::string storeVersion = textOr(entry["version"], "");
    const std::string appVersion = platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    const bool newer = isStoreVersionNewer(storeVersion, appVersion);
    platform::systemLog(std::string("result:") + (newer ? "1" : "0"));
    if (!newer) {
        return;
    }
    setFindNewVersionFlag(true);
    setAppDownloadAddress(textOr(entry["trackViewUrl"], ""));
    const auto alert = updateAlert(textOr(entry["releaseNotes"], ""));
    if (updateAlertIsSilenced()) {
        return;
    }
    if (const auto screen = topmostScreen(navController())) {
        screen->presentViewController(alert, true);
    }
}

bool AppDelegate::updateAlertIsSilenced() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const platform::Value stored = defaults.objectForKey(kUpdateAlertDateKey);
    if (stored.isNull()) {
        return false;
    }
    // A value that is no date (the file was edited by hand) is cleared like an old date.
    const platform::Date* date = stored.date();
    if (date != nullptr && date->secondsSince1970 - platform::now() >= -kUpdateAlertSilenceSeconds) {
        return true;
    }
    defaults.removeObjectForKey(kUpdateAlertDateKey);
    defaults.synchronize();
    return false;
}

std::shared_ptr<platform::UIViewController> AppDelegate::updateAlert(const std::string& releaseNotes) {
    auto alert = std::make_shared<platform::UIAlertController>("版本升级", releaseNotes,
                                                               platform::UIAlertControllerStyle::Alert);
    platform::NSParagraphStyle paragraph;
    paragraph.alignment = platform::NSTextAlignment::Left;
    paragraph.lineSpacing = 2.0;
    alert->setAttributedMessage({releaseNotes, platform::UIFont::systemFontOfSize(14.0), paragraph});

    const std::weak_ptr<AppDelegate> session = weak_from_this();
    alert->addAction({"立即升级", platform::UIAlertActionStyle::Default, [session](const platform::UIAlertAction&) {
                          if (const auto delegate = session.lock()) {
                              openStorePage(delegate->appDownloadAddress());
                          }
                      }});
    alert->addAction({"不再提醒", platform::UIAlertActionStyle::Default, [](const platform::UIAlertAction&) {
                          platform::UserDefaults::standard().setObject(kUpdateAlertDateKey,
                                                                       platform::Date{platform::now()});
                      }});
    alert->addAction({"稍后升级", platform::UIAlertActionStyle::Cancel});
    return alert;
}

}  // namespace velorin

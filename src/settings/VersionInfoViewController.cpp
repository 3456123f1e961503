/*
 * Backs the version screen. viewDidLoad reads the session once, shows the app version from its
 * device record, arms a triple tap on the label, and shows the update button only when the session
 * reports a newer version. Taps and presses arrive as selector strings and are routed through one
 * action table to clickLabel and versionUpdatePressed. The session is held weakly, so each handler
 * locks it again and copes with it being gone.
 */
#include "settings/VersionInfoViewController.h"

#include <string>

#include "app/AppDelegate.h"
#include "app/StoreVersion.h"

namespace velorin {
namespace {

// Three single-finger taps on the version label switch it to the user id.
constexpr int kTapsToShowTheId = 3;

const platform::ActionTable<VersionInfoViewController>& versionActions() {
    static const platform::ActionTable<VersionInfoViewController> actions{
        {"clickLabel:", &VersionInfoViewController::clickLabel},
        {"versionUpdatePressed:", &VersionInfoViewController::versionUpdatePressed}};
    return actions;
}

// The record's text under the key; empty when there is none.
std::string recordText(const std::shared_ptr<AppDelegate>& session, std::string_view key) {
    // A missing session, a missing record or a non-text value under the key all give an empty
    // string, so the label then shows only its prefix.
    const platform::SharedMap& record = session ? session->deviceInfo() : nullptr;
    const std::string* text = record ? record->get(key).text() : nullptr;
    return text != nullptr ? *text : std::string();
}

}  // namespace

platform::OutletBinding VersionInfoViewController::bindOutlet(std::string_view name,
                                                              const std::shared_ptr<platform::UIView>& view) {
    static const platform::OutletTable<VersionInfoViewController> outlets{
        {"versionLabel", &VersionInfoViewController::versionLabel_},
        {"versionUpdateButton", &VersionInfoViewController::versionUpdateButton_}};
    return outlets.bind(*this, name, view);
}

bool VersionInfoViewController::respondsToAction(std::string_view selector) const {
    return versionActions().contains(selector);
}

bool VersionInfoViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                              const platform::UIEvent* event) {
    return versionActions().perform(*this, selector, sender, event);
}

void VersionInfoViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    delegateShareData_ = AppDelegate::shared();
    if (const auto label = versionLabel()) {
        label->setText("版本号：" + recordText(delegateShareData(), "appVersion"));
        label->setUserInteractionEnabled(true);
        auto tap = std::make_shared<platform::UITapGestureRecognizer>(
            std::static_pointer_cast<platform::ActionTarget>(shared_from_this()), "clickLabel:");
        tap->setNumberOfTapsRequired(kTapsToShowTheId);
        tap->setNumberOfTouchesRequired(1);
        label->addGestureRecognizer(tap);
    }
    if (const auto button = versionUpdateButton()) {
        const auto session = delegateShareData();
        // The button is hidden when the session is gone as well as when no newer version was
        // found.
        button->setHidden(!(session && session->findNewVersionFlag()));
    }
}

void VersionInfoViewController::clickLabel(platform::UITapGestureRecognizer& /*recognizer*/) {
    if (const auto label = versionLabel()) {
        // Replaces the version text with "ID:" and the record's UUID; the version text comes back
        // only when the view loads again.
        label->setText("ID:" + recordText(delegateShareData(), "UUID"));
    }
}

void VersionInfoViewController::versionUpdatePressed(platform::NSObject& /*sender*/) {
    // With no session left, the press does nothing.
    if (delegateShareData()) {
        openStorePage(delegateShareData()->appDownloadAddress());
    }
}

}  // namespace velorin

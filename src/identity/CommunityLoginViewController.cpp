/*
 * Presents the community sign-in screen and signs the installation in. The screen's one action,
 * "doLogin:", takes the user id from the app delegate's device record and passes an account of the
 * app's own kind to the community client, with this screen as its second argument.
 */
#include "identity/CommunityLoginViewController.h"

#include <memory>

#include "app/AppDelegate.h"
#include "identity/DeviceInfo.h"
#include "platform/clients/CommunityClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UINavigationController.h"

namespace velorin {

void CommunityLoginViewController::presentSignIn(platform::UIViewController& presenter,
                                                 const std::function<void()>& /*finished*/) {
    // The finish callback is ignored, so the caller hears nothing when sign-in ends.
    auto signIn = std::make_shared<CommunityLoginViewController>();
    presenter.presentViewController(platform::UINavigationController::initWithRootViewController(signIn), true);
}

void CommunityLoginViewController::doLogin() {
    platform::systemLog("登录操作");
    const std::shared_ptr<AppDelegate> delegate = AppDelegate::shared();
    // A missing delegate or record falls through to the null-id check below, so the delegate is
    // used only once an id has been found.
    const platform::SharedMap record = delegate ? delegate->deviceInfo() : nullptr;
    const platform::Value* uuid = record ? record->find(DeviceInfoRecord::kUUID) : nullptr;
    if (uuid == nullptr) {
        platform::systemLog("UUID is Null");
        return;
    }
    // A "UUID" value that is not text signs in with an empty id instead of stopping.
    const std::string* userId = uuid->text();
    platform::CommunityAccount account{platform::CommunityAccount::kSelfAccountSourceType,
                                       userId != nullptr ? *userId : std::string(), "昵称",
                                       platform::UIImage::imageNamed("icon@2x.png")};
    delegate->clients().community.loginWithAccount(account, *this);
}

const platform::ActionTable<CommunityLoginViewController>& CommunityLoginViewController::actions() {
    // Built once, on first use; both the query and the dispatch below read this one table.
    static const platform::ActionTable<CommunityLoginViewController> table{
        {"doLogin:", &CommunityLoginViewController::doLogin}};
    return table;
}

bool CommunityLoginViewController::respondsToAction(std::string_view selector) const {
    return actions().contains(selector);
}

bool CommunityLoginViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                                 const platform::UIEvent* event) {
    return actions().perform(*this, selector, sender, event);
}

}  // namespace velorin

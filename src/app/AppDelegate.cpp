#include "app/AppDelegate.h"

#include "config/loadParameterPlist.h"
#include "diagnostics/LogWithJson.h"
#include "home/WebViewController.h"
#include "identity/CommunityLoginViewController.h"
#include "makeover/UploadPreparation.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/ClientSettings.h"
#include "platform/clients/CommunityClient.h"
#include "platform/clients/PushClient.h"
#include "platform/clients/SocialShareKit.h"
#include "platform/clients/WeChatClient.h"
#include "platform/device/UIDevice.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "ui/WeChatManager.h"

namespace velorin {
namespace {

constexpr int kAnalyticsReportPolicy = 1;
constexpr const char* kAnalyticsChannel = "App Store";

}  // namespace

ServiceClients ServiceClients::shared() {
    return {platform::WeChatClient::shared(), platform::AnalyticsClient::shared(), platform::CommunityClient::shared(),
            platform::SocialShareKit::shared(), platform::PushClient::shared()};
}

AppDelegate::AppDelegate() : AppDelegate(ServiceClients::shared()) {}

AppDelegate::AppDelegate(ServiceClients clients) : clients_(clients) {}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(platform::UIApplication::sharedApplication().delegate());
}

bool AppDelegate::didFinishLaunchingWithOptions(platform::UIApplication& /*application*/,
                                                const platform::Map& launchOptions) {
    setWindow(std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds()));
    setWebViewController(std::make_shared<WebViewController>());
    setNavController(platform::UINavigationController::initWithRootViewController(webViewController()));
    window()->setRootViewController(navController());
    window()->makeKeyAndVisible();

    const platform::ClientSettings settings = platform::ClientSettings::fromBundle(platform::Bundle::main());
    clients_.weChat.registerApp(settings.weChatAppId);
    clients_.analytics.start(settings.serviceAppKey, kAnalyticsReportPolicy, kAnalyticsChannel);
    clients_.analytics.setBackgroundSending(false);
    clients_.analytics.setEncryptedReports(true);
    clients_.community.start(settings.serviceAppKey);
    clients_.community.setSignInHandler(CommunityLoginViewController::presentSignIn);
    clients_.shareKit.setWeChatChannel(settings.weChatAppId, settings.weChatAppSecret, settings.shareDefaultLink);
    clients_.push.start(settings.serviceAppKey, launchOptions);
    registerForNotifications();

    setFindNewVersionFlag(false);
    const std::optional<ParameterTable> parameters = loadParameterPlist::loadParameter();
    checkVersion(parameters ? addressNamed(*parameters, "APP_URL").value_or("") : std::string());
    return true;
}

// Categories of actions came with system version 8.0; before it only the types are registered.
void AppDelegate::registerForNotifications() {
    constexpr unsigned kTypes =
        platform::UIUserNotificationTypeBadge | platform::UIUserNotificationTypeSound | platform::UIUserNotificationTypeAlert;
    if (platform::compareNumeric(platform::UIDevice::currentDevice().systemVersion(), "8.0") ==
        platform::ComparisonResult::OrderedAscending) {
        clients_.push.registerForNotificationTypes(kTypes);
        return;
    }
    const platform::UIUserNotificationAction accept{"action1_identifier", "Accept",
                                                    platform::UIUserNotificationActivationMode::Foreground};
    const platform::UIUserNotificationAction reject{"action2_identifier", "Reject",
                                                    platform::UIUserNotificationActivationMode::Background,
                                                    /*authenticationRequired=*/true, /*destructive=*/true};
    clients_.push.registerWithSettings(
        platform::UIUserNotificationSettings{kTypes, {platform::UIUserNotificationCategory{"category1", {accept, reject}}}});
}

bool AppDelegate::handleOpenURL(platform::UIApplication& /*application*/, const std::string& url) {
    return clients_.weChat.handleOpenURL(url, *WeChatManager::sharedManager());
}

bool AppDelegate::openURL(platform::UIApplication& /*application*/, const std::string& url,
                          const std::string& /*sourceApplication*/, const platform::Value& /*annotation*/) {
    return clients_.weChat.handleOpenURL(url, *WeChatManager::sharedManager());
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication& /*application*/,
                                                                   const platform::Bytes& deviceToken) {
    clients_.push.registerDeviceToken(deviceToken);
}

void AppDelegate::didReceiveRemoteNotification(platform::UIApplication& /*application*/,
                                               const platform::Map& userInfo) {
    clients_.push.handleRemoteNotification(userInfo);
}

void AppDelegate::didEnterBackground(platform::UIApplication& /*application*/) {
    LogWithJson::actionToLog("State:EnterBackGround");
}

void AppDelegate::didBecomeActive(platform::UIApplication& /*application*/) {
    LogWithJson::actionToLog("State:BecomeActive");
}

void AppDelegate::willTerminate(platform::UIApplication& /*application*/) {
    LogWithJson::actionToLog("State:Terminate");
    // An upload's preparation still running ends before the process's teardown can run beside it.
    UploadPreparation::abandonAllAndWait();
}

}  // namespace velorin

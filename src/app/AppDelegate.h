#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/image/UIImage.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResponder.h"
#include "platform/values/Value.h"

namespace platform {
class AnalyticsClient;
class CommunityClient;
class PushClient;
class SocialShareKit;
class UINavigationController;
class UIViewController;
class UIWindow;
class WeChatClient;
}  // namespace platform

namespace velorin {

class WebViewController;

// The state one run of the app shares between its screens. Nothing of it is saved: a new process
// starts with every field empty. Used on the main thread only. The mutable maps and lists are
// shared: a screen that holds one sees the changes another screen makes in place.
class SessionState {
public:
    const std::shared_ptr<platform::UIWindow>& window() const { return window_; }
    void setWindow(std::shared_ptr<platform::UIWindow> window) { window_ = std::move(window); }
    const std::shared_ptr<WebViewController>& webViewController() const { return webViewController_; }
    void setWebViewController(std::shared_ptr<WebViewController> screen) { webViewController_ = std::move(screen); }
    const std::shared_ptr<platform::UINavigationController>& navController() const { return navController_; }
    void setNavController(std::shared_ptr<platform::UINavigationController> stack) { navController_ = std::move(stack); }

    const platform::UIImagePtr& getImage() const { return getImage_; }
    void setGetImage(platform::UIImagePtr image) { getImage_ = std::move(image); }
    const platform::UIImagePtr& makeUpImage() const { return makeUpImage_; }
    void setMakeUpImage(platform::UIImagePtr image) { makeUpImage_ = std::move(image); }

    // Template ids, best first.
    const platform::SharedList& recommendBrow() const { return recommendBrow_; }
    void setRecommendBrow(platform::SharedList ids) { recommendBrow_ = std::move(ids); }
    // Template id to the whole makeover answer.
    const platform::SharedMap& makeUpResponse() const { return makeUpResponse_; }
    void setMakeUpResponse(platform::SharedMap answers) { makeUpResponse_ = std::move(answers); }

    // Template id to result image, for the current colour, density and size.
    using ImageMap = std::shared_ptr<std::map<std::string, platform::UIImagePtr, std::less<>>>;
    const ImageMap& allMadeUpImage() const { return allMadeUpImage_; }
    void setAllMadeUpImage(ImageMap images) { allMadeUpImage_ = std::move(images); }
    // Template id to brow-line image, and the two course pictures under "bheadPic" and "btailPic".
    const ImageMap& allBrowLineImg() const { return allBrowLineImg_; }
    void setAllBrowLineImg(ImageMap images) { allBrowLineImg_ = std::move(images); }

    // The brow settings of the current try-on: "templateID", "color", "density", "browSize".
    const platform::SharedMap& adjustKeyDic() const { return adjustKeyDic_; }
    void setAdjustKeyDic(platform::SharedMap keys) { adjustKeyDic_ = std::move(keys); }

    const std::string& purhaseURL() const { return purhaseURL_; }
    void setPurhaseURL(std::string address) { purhaseURL_ = std::move(address); }

    // "UUID", "deviceType", "systemVersion", "appVersion".
    const platform::SharedMap& deviceInfo() const { return deviceInfo_; }
    void setDeviceInfo(platform::SharedMap record) { deviceInfo_ = std::move(record); }

    // [0] the app's sounds are on, [1] saving a result also saves the photo as taken.
    const platform::SharedList& setup_main_section0() const { return setup_main_section0_; }
    void setSetup_main_section0(platform::SharedList switches) { setup_main_section0_ = std::move(switches); }
    // Element `index` of the two settings switches; off while the list is empty or absent.
    bool settingsSwitch(std::size_t index) const;

    const std::string& appDownloadAddress() const { return appDownloadAddress_; }
    void setAppDownloadAddress(std::string address) { appDownloadAddress_ = std::move(address); }

    // 0 woman, 1 man: the index into every per-gender table.
    std::int64_t womanManFlag() const { return womanManFlag_; }
    void setWomanManFlag(std::int64_t flag) { womanManFlag_ = flag; }
    bool findNewVersionFlag() const { return findNewVersionFlag_; }
    void setFindNewVersionFlag(bool found) { findNewVersionFlag_ = found; }
    bool ReMakeUpFlag() const { return ReMakeUpFlag_; }
    void setReMakeUpFlag(bool entered) { ReMakeUpFlag_ = entered; }

private:
    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<WebViewController> webViewController_;
    std::shared_ptr<platform::UINavigationController> navController_;
    platform::UIImagePtr getImage_;
    platform::UIImagePtr makeUpImage_;
    platform::SharedList recommendBrow_;
    platform::SharedMap makeUpResponse_;
    ImageMap allMadeUpImage_;
    ImageMap allBrowLineImg_;
    platform::SharedMap adjustKeyDic_;
    std::string purhaseURL_;
    platform::SharedMap deviceInfo_;
    platform::SharedList setup_main_section0_;
    std::string appDownloadAddress_;
    std::int64_t womanManFlag_ = 0;
    bool findNewVersionFlag_ = false;
    bool ReMakeUpFlag_ = false;
};

// The outside service clients the launch starts and the delegate forwards to: the process's own
// ones, or a test's, so that it can read what each was told.
struct ServiceClients {
    platform::WeChatClient& weChat;
    platform::AnalyticsClient& analytics;
    platform::CommunityClient& community;
    platform::SocialShareKit& shareKit;
    platform::PushClient& push;

    static ServiceClients shared();
};

// The application's delegate: it launches the app, forwards what other apps and the push service
// hand over, writes the lifecycle lines of the action log, checks the store for a newer version and
// holds the session state. Create it with std::make_shared: the store check's answer reaches it
// through a weak link.
class AppDelegate : public platform::UIResponder,
                    public platform::UIApplicationDelegate,
                    public platform::HttpRequestDelegate,
                    public SessionState,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // With the process's own service clients.
    AppDelegate();
    explicit AppDelegate(ServiceClients clients);

    std::string_view className() const override { return "AppDelegate"; }

    const ServiceClients& clients() const { return clients_; }

    // The delegate of the running application, or nullptr before launch.
    static std::shared_ptr<AppDelegate> shared();

    bool didFinishLaunchingWithOptions(platform::UIApplication& application, const platform::Map& launchOptions) override;
    bool handleOpenURL(platform::UIApplication& application, const std::string& url) override;
    bool openURL(platform::UIApplication& application, const std::string& url, const std::string& sourceApplication,
                 const platform::Value& annotation) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication& application,
                                                          const platform::Bytes& deviceToken) override;
    void didReceiveRemoteNotification(platform::UIApplication& application, const platform::Map& userInfo) override;
    void didEnterBackground(platform::UIApplication& application) override;
    void didBecomeActive(platform::UIApplication& application) override;
    void willTerminate(platform::UIApplication& application) override;

    // Asks the store lookup at the address for the app's store entry (a POST without fields). When
    // the answer names a newer version than the app's own, the session records it and the update
    // alert is offered, unless the user chose "不再提醒" less than 72 minutes before. Failures end
    // the check without a word.
    virtual void checkVersion(const std::string& address);
    // The store lookup's answer, whatever its status.
    void requestFinished(platform::HttpRequest& request) override;
    // A lookup that got no answer is let go.
    void requestFailed(platform::HttpRequest& request) override;
    // The last store lookup started, finished or not.
    const std::shared_ptr<platform::HttpRequest>& storeLookup() const { return storeLookup_; }

    // How long "不再提醒" keeps the update alert away.
    static constexpr double kUpdateAlertSilenceSeconds = 4320.0;

private:
    void registerForNotifications();
    std::shared_ptr<platform::UIViewController> updateAlert(const std::string& releaseNotes);
    bool updateAlertIsSilenced();

    ServiceClients clients_;
    std::shared_ptr<platform::HttpRequest> storeLookup_;
};

}  // namespace velorin

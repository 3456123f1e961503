/*
 * Checks what the app delegate's launch does with AppTest's own clients. It covers the window and
 * navigation stack, and the keys each client starts with from the bundle's settings. It also
 * covers notification registration by system version, when the store check runs, the sign-in
 * hand-off and the empty state of a new delegate.
 */
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "config/loadParameterPlist.h"
#include "home/WebViewController.h"
#include "identity/CommunityLoginViewController.h"
#include "platform/clients/ClientSettings.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velorin::testing {
namespace {

using platform::Map;
using platform::Value;

// The time every journal line is expected to carry, since no test here moves the manual clock.
constexpr double kStart = 1'700'000'000.0;

class Launch : public AppTest {
protected:
    // The expected keys, read from the main bundle's resources.
    const platform::ClientSettings settings = platform::ClientSettings::fromBundle(platform::Bundle::main());
};

TEST_F(Launch, ShowsTheKeyWindowWithARootStackOnANewHomeScreenAndAnswersYes) {
    // A size other than AppTest's 375 × 667 shows that the window follows the screen.
    platform::UIScreen::mainScreen().setBounds(platform::Rect(0, 0, 320, 568));

    EXPECT_TRUE(launch());

    const auto window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->frame(), platform::Rect(0, 0, 320, 568));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), delegate->navController());
    ASSERT_NE(delegate->navController(), nullptr);
    ASSERT_EQ(delegate->navController()->viewControllers().size(), 1u);
    EXPECT_EQ(delegate->navController()->viewControllers()[0], delegate->webViewController());
    ASSERT_NE(delegate->webViewController(), nullptr);
    // The launch itself must load the home screen's view.
    EXPECT_TRUE(delegate->webViewController()->isViewLoaded());
}

TEST_F(Launch, StartsEveryClientWithTheKeysOfTheResources) {
    // Non-empty keys keep the equalities below from passing on two empty strings.
    ASSERT_FALSE(settings.weChatAppId.empty());
    ASSERT_FALSE(settings.serviceAppKey.empty());
    // The push client's start line must carry these options unchanged.
    const Map launchOptions{{"UIApplicationLaunchOptionsURLKey", "wx5e1f7c3a9b2d4086://sendresp?errCode=0"}};

    launch(launchOptions);

    EXPECT_EQ(weChat.appId(), settings.weChatAppId);
    // The three analytics lines must come in this order, with these values.
    const std::vector<Value> analyticsLines{
        Map{{"time", kStart}, {"type", "start"}, {"appKey", settings.serviceAppKey}, {"reportPolicy", 1},
            {"channel", "App Store"}},
        Map{{"time", kStart}, {"type", "setting"}, {"backgroundSending", false}},
        Map{{"time", kStart}, {"type", "setting"}, {"encryptedReports", true}}};
    EXPECT_EQ(analytics.journal().entries(), analyticsLines);
    EXPECT_EQ(community.appKey(), settings.serviceAppKey);
    const std::vector<Value> communityLines{Map{{"time", kStart}, {"type", "start"}, {"appKey", settings.serviceAppKey}}};
    EXPECT_EQ(community.journal().entries(), communityLines);
    EXPECT_EQ(shareKit.weChatChannel(),
              (platform::WeChatShareChannel{settings.weChatAppId, settings.weChatAppSecret, settings.shareDefaultLink}));
    // Later push lines, such as the registration, exist too; only the first is checked here.
    const auto pushLines = push.journal().entries();
    ASSERT_FALSE(pushLines.empty());
    EXPECT_EQ(pushLines.front(), (Value(Map{{"time", kStart}, {"type", "start"}, {"appKey", settings.serviceAppKey},
                                            {"launchOptions", launchOptions}})));
}

struct NotificationCase {
    const char* systemVersion;
    bool withCategory;

    friend void PrintTo(const NotificationCase& c, std::ostream* out) { *out << "system version " << c.systemVersion; }
};

class NotificationRegistration : public AppTest, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(NotificationRegistration, UsesTheCategoryFromSystemVersion8On) {
    // AppTest's teardown sets the version back to an empty string.
    platform::UIDevice::currentDevice().setSystemVersion(GetParam().systemVersion);

    launch();

    constexpr unsigned kBadgeSoundAlert = 7;
    // Below version 8 the registration carries only the types, with no categories.
    platform::PushRegistration expected{platform::PushRegistration::Kind::TypesOnly, {kBadgeSoundAlert, {}}};
    if (GetParam().withCategory) {
        const platform::UIUserNotificationAction accept{"action1_identifier", "Accept",
                                                        platform::UIUserNotificationActivationMode::Foreground,
                                                        false, false};
        const platform::UIUserNotificationAction reject{"action2_identifier", "Reject",
                                                        platform::UIUserNotificationActivationMode::Background,
                                                        true, true};
        // From version 8 on, the one category holds both actions, in this order.
        expected = {platform::PushRegistration::Kind::WithSettings,
                    {kBadgeSoundAlert, {platform::UIUserNotificationCategory{"category1", {accept, reject}}}}};
    }
    EXPECT_EQ(push.registration(), expected);
    const auto pushLines = push.journal().entries();
    // Exactly two lines: the start and then the registration.
    ASSERT_EQ(pushLines.size(), 2u);
    EXPECT_EQ(pushLines[1]["type"], Value("register"));
}

// "10.0" is there because as text it sorts below "8.0"; it must still count as 8 or later.
INSTANTIATE_TEST_SUITE_P(SystemVersions, NotificationRegistration,
                         ::testing::Values(NotificationCase{"7.1.2", false}, NotificationCase{"8.0", true},
                                           NotificationCase{"8.4.1", true}, NotificationCase{"9.2", true},
                                           NotificationCase{"10.0", true}));

TEST_F(Launch, ChecksTheStoreLastWithTheNewVersionFlagCleared) {
    const std::optional<ParameterTable> parameters = loadParameterPlist::loadParameter();
    ASSERT_TRUE(parameters.has_value());
    const std::optional<std::string> storeLookup = addressNamed(*parameters, "APP_URL");
    ASSERT_TRUE(storeLookup.has_value());
    // The flag starts set; the check must see it cleared.
    delegate->setFindNewVersionFlag(true);
    std::vector<std::string> checked;
    // Each expectation inside the callback holds at the moment of the check. The flag is cleared,
    // push is registered and the window is key, so the check comes after all three.
    delegate->onCheckVersion = [&](const std::string& address) {
        checked.push_back(address);
        EXPECT_FALSE(delegate->findNewVersionFlag());
        EXPECT_TRUE(push.registration().has_value());
        EXPECT_TRUE(delegate->window()->isKeyWindow());
    };

    EXPECT_TRUE(launch());

    // Exactly one check, with the parameter table's APP_URL address.
    EXPECT_EQ(checked, std::vector<std::string>{*storeLookup});
}

TEST_F(Launch, HandsTheSignInScreenToTheCommunityClient) {
    launch();
    const auto feed = community.feedViewController();
    // The feed is pushed without animation, so it is on the stack when sign-in is asked for.
    delegate->navController()->pushViewController(feed, false);

    community.requestSignIn(*feed);

    // Sign-in must be presented as a navigation controller holding only the community login
    // screen.
    const auto presented =
        std::dynamic_pointer_cast<platform::UINavigationController>(delegate->navController()->presentedViewController());
    ASSERT_NE(presented, nullptr);
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<CommunityLoginViewController>(presented->viewControllers()[0]), nullptr);
}

TEST_F(Launch, NewDelegateStartsWithEveryFieldEmpty) {
    // Built but never launched, so nothing may have filled its fields.
    const AppDelegate fresh(ServiceClients{weChat, analytics, community, shareKit, push});

    EXPECT_EQ(fresh.window(), nullptr);
    EXPECT_EQ(fresh.webViewController(), nullptr);
    EXPECT_EQ(fresh.navController(), nullptr);
    EXPECT_EQ(fresh.getImage(), nullptr);
    EXPECT_EQ(fresh.makeUpImage(), nullptr);
    EXPECT_EQ(fresh.recommendBrow(), nullptr);
    EXPECT_EQ(fresh.makeUpResponse(), nullptr);
    EXPECT_EQ(fresh.allMadeUpImage(), nullptr);
    EXPECT_EQ(fresh.allBrowLineImg(), nullptr);
    EXPECT_EQ(fresh.adjustKeyDic(), nullptr);
    // Text fields start as empty strings, pointer fields as null, the flag at 0 and both booleans
    // false.
    EXPECT_EQ(fresh.purhaseURL(), "");
    EXPECT_EQ(fresh.deviceInfo(), nullptr);
    EXPECT_EQ(fresh.setup_main_section0(), nullptr);
    EXPECT_EQ(fresh.appDownloadAddress(), "");
    EXPECT_EQ(fresh.womanManFlag(), 0);
    EXPECT_FALSE(fresh.findNewVersionFlag());
    EXPECT_FALSE(fresh.ReMakeUpFlag());
}

}  // namespace
}  // namespace velorin::testing

/*
 * Checks how the app delegate passes outside input on. Addresses opened by either route reach the
 * WeChat client, and its answer shows a share alert or nothing. Device tokens and notifications
 * reach the push client's journal unchanged, and the delegate's state changes write their
 * action-log lines. Each test runs on AppTest's fresh data root, manual clock and own clients.
 */
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ui/AlertPanel.h"

namespace velorin::testing {
namespace {

using platform::Map;
using platform::Value;
using Lines = std::vector<std::string>;

// The time every journal line is expected to carry, since no test here moves the manual clock.
constexpr double kStart = 1'700'000'000.0;

// Both ways another app hands the delegate an address.
struct OpenRoute {
    const char* name;
    // Returns whatever the delegate answered, so the test can compare it with `handled`.
    std::function<bool(AppDelegate&, platform::UIApplication&, const std::string&)> open;
};

struct OpenCase {
    OpenRoute route;
    const char* address;
    bool handled;
    // No value means no alert may be showing after the address is opened.
    std::optional<std::string> alertTitle;

    // Gives each case a readable name in gtest's failure output instead of raw bytes.
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.route.name << " " << c.address; }
};

class OpenAddress : public AppTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenAddress, GoesToTheWeChatClientWhoseAnswerComesBack) {
    // Launching first starts the WeChat client with the app id, so that addresses of its scheme
    // are recognised.
    launch();

    EXPECT_EQ(GetParam().route.open(*delegate, application(), GetParam().address), GetParam().handled);

    const auto alert = platform::visibleAlert();
    // A missing alert and an unexpected one both make this comparison fail.
    EXPECT_EQ(alert ? std::optional<std::string>(alert->title) : std::nullopt, GetParam().alertTitle);
}

const OpenRoute kHandleOpenURL{"handleOpenURL", [](AppDelegate& delegate, platform::UIApplication& application,
                                                   const std::string& address) {
                                   return delegate.handleOpenURL(application, address);
                               }};
const OpenRoute kOpenURLFromAnotherApp{"openURLFromAnotherApp", [](AppDelegate& delegate,
                                                                   platform::UIApplication& application,
                                                                   const std::string& address) {
                                           // The source app and annotation are fixed; only the
                                           // address changes the outcome.
                                           return delegate.openURL(application, address, "com.example.browser",
                                                                   Value(Map{{"from", "browser"}}));
                                       }};

INSTANTIATE_TEST_SUITE_P(
    Routes, OpenAddress,
    ::testing::Values(OpenCase{kHandleOpenURL, "wx5e1f7c3a9b2d4086://sendresp?errCode=0", true, "分享成功"},
                      OpenCase{kOpenURLFromAnotherApp, "wx5e1f7c3a9b2d4086://sendresp?errCode=-2", true, "分享失败"},
                      OpenCase{kHandleOpenURL, "https://example.com/velorin", false, std::nullopt},
                      OpenCase{kOpenURLFromAnotherApp, "otherapp://sendresp?errCode=0", false, std::nullopt}),
    [](const ::testing::TestParamInfo<OpenCase>& info) {
        // Names come out as e.g. "handleOpenURLHandled0" or "openURLFromAnotherAppRefused3"; the
        // index keeps them unique.
        return std::string(info.param.route.name) + (info.param.handled ? "Handled" : "Refused") +
               std::to_string(info.index);
    });

class Forwarding : public AppTest {};

TEST_F(Forwarding, DeviceTokenGoesToThePushClientUnchanged) {
    // A leading zero byte and 0xff check that the journal's hex keeps zeros and uses lower case:
    // "001fa0ff".
    const platform::Bytes token{0x00, 0x1f, 0xa0, 0xff};

    delegate->didRegisterForRemoteNotificationsWithDeviceToken(application(), token);

    EXPECT_EQ(push.deviceToken(), token);
    // Nothing is launched here, so the journal holds this one line and nothing else.
    const std::vector<Value> lines{Map{{"time", kStart}, {"type", "deviceToken"}, {"token", "001fa0ff"}}};
    EXPECT_EQ(push.journal().entries(), lines);
}

TEST_F(Forwarding, ReceivedNotificationGoesToThePushClientUnchanged) {
    const Map payload{{"aps", Map{{"alert", "新眉形上线"}, {"badge", 1}}}, {"category", "category1"}};

    delegate->didReceiveRemoteNotification(application(), payload);

    // The whole nested payload must come back equal to what was given.
    const std::vector<Value> lines{Map{{"time", kStart}, {"type", "notification"}, {"payload", payload}}};
    EXPECT_EQ(push.journal().entries(), lines);
}

TEST_F(Forwarding, BackgroundThenActiveWriteTheirTwoLinesInOrder) {
    delegate->didEnterBackground(application());
    delegate->didBecomeActive(application());

    // The two lines must appear in the order of the calls.
    EXPECT_EQ(actionLogMessages(), (Lines{"State:EnterBackGround", "State:BecomeActive"}));
}

TEST_F(Forwarding, ResigningActiveAndEnteringTheForegroundWriteNothing) {
    delegate->willResignActive(application());
    delegate->willEnterForeground(application());

    // Neither call may add any line.
    EXPECT_EQ(actionLogMessages(), Lines{});
}

TEST_F(Forwarding, TerminatingWritesItsLine) {
    delegate->willTerminate(application());

    EXPECT_EQ(actionLogMessages(), Lines{"State:Terminate"});
}

}  // namespace
}  // namespace velorin::testing

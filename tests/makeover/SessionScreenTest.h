#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/values/Value.h"

namespace makeoverscreens {

inline constexpr const char* kWeChatAppId = "wx5e1f7c3a9b2d4086";

// A user's view of the makeover's later screens: the AppTest's delegate and clients (analytics
// started, WeChat registered and installed while `weChatInstalled` says so), fresh user defaults,
// the addresses the app opens in other apps recorded, and a visible window of 375 × 667 points
// whose root navigation stack holds a plain host screen.
class SessionScreenTest : public velorin::testing::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs what is due, then lets every transition and fade end.
    static void settle();
    // Touches the window at the centre of the view.
    void tapCentreOf(const platform::UIView& view);
    static platform::Point centreInWindow(const platform::UIView& view);
    std::optional<platform::VisibleAlert> alert() const { return platform::visibleAlert(*window); }
    // Touches the button of the alert on show whose title is `title`.
    void answerAlert(const std::string& title);

    // The names of the analytics events sent so far, in order.
    std::vector<std::string> analyticsEvents() const;
    // The request.json of every WeChat package in the outbox, oldest first.
    std::vector<platform::Value> outboxRequests() const;
    std::string outboxFolder() const { return dataRoot.file("WeChatOutbox"); }

    bool weChatInstalled = true;
    std::vector<std::string> openedURLs;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> host;
    std::shared_ptr<platform::UINavigationController> stack;
};

}  // namespace makeoverscreens

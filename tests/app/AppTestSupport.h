#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "diagnostics/LogWithJson.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/CommunityClient.h"
#include "platform/clients/PushClient.h"
#include "platform/clients/SocialShareKit.h"
#include "platform/clients/WeChatClient.h"
#include "platform/device/UIDevice.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "diagnostics/ActionLogMessages.h"
#include "support/TempDir.h"

namespace velorin::testing {

// A delegate whose store check only calls back, so that a test sees when and with what it runs.
class CheckingAppDelegate : public AppDelegate {
public:
    using AppDelegate::AppDelegate;
    void checkVersion(const std::string& address) override {
        if (onCheckVersion) {
            onCheckVersion(address);
        }
    }
    std::function<void(const std::string&)> onCheckVersion;
};

// A fresh data root, a manual clock, a clean main run loop and a main screen of 375 × 667 points;
// the outside service clients are the test's own, kept in the data root (WeChat hands addresses to
// `openedAddresses`, and no desktop handles "weixin"), and a delegate using them is the
// application's delegate.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::AppFolders::setDataRoot(dataRoot.path());
        platform::installClock(clock);
        platform::RunLoop::main().reset();
        platform::UIScreen::mainScreen().setBounds(platform::Rect(0, 0, 375, 667));
        weChat.setOutboxFolder(dataRoot.file("WeChatOutbox"));
        weChat.setAddressOpener([this](const std::string& address) {
            openedAddresses.push_back(address);
            return true;
        });
        weChat.setSchemeHandlerLookup([](const std::string&) { return std::string(); });
        application().setDelegate(delegate);
    }

    void TearDown() override {
        application().setDelegate(nullptr);
        platform::RunLoop::main().reset();
        platform::UIDevice::currentDevice().setSystemVersion("");
        platform::installClock(nullptr);
        platform::AppFolders::setDataRoot("");
    }

    static platform::UIApplication& application() { return platform::UIApplication::sharedApplication(); }

    bool launch(const platform::Map& launchOptions = {}) {
        return delegate->didFinishLaunchingWithOptions(application(), launchOptions);
    }

    testsupport::TempDir dataRoot;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::vector<std::string> openedAddresses;
    platform::WeChatClient weChat;
    platform::AnalyticsClient analytics{dataRoot.file("Analytics/journal.jsonl")};
    platform::CommunityClient community{dataRoot.file("Community/journal.jsonl"), "http://127.0.0.1:9/forum/"};
    platform::SocialShareKit shareKit;
    platform::PushClient push{dataRoot.file("Push/journal.jsonl")};
    std::shared_ptr<CheckingAppDelegate> delegate =
        std::make_shared<CheckingAppDelegate>(ServiceClients{weChat, analytics, community, shareKit, push});
};

}  // namespace velorin::testing

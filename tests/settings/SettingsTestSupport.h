#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDir.h"

namespace settingstest {

// The app's resource folder in the source tree.
inline std::string sourceResources() {
    const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
    return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
}

// A visible window of 375 × 667 points without a root screen yet, the session as the application's
// delegate with a device record, the app's resources, a fresh data root, a manual clock, and
// addresses handed to other apps collected instead of opened.
class SessionWindowTest : public testing::Test {
protected:
    void SetUp() override {
        platform::AppFolders::setDataRoot(dataRoot.path());
        platform::Bundle::main().setResourcePath(sourceResources());
        platform::installClock(clock);
        platform::RunLoop::main().reset();
        platform::UIScreen::mainScreen().setBounds(platform::Rect(0, 0, 375, 667));
        platform::UIApplication::sharedApplication().setURLOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        session->setDeviceInfo(platform::makeSharedMap(
            {{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}, {"systemVersion", "6.1"}, {"appVersion", "1.0.0"}}));
        platform::UIApplication::sharedApplication().setDelegate(session);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        window->setRootViewController(nullptr);
        platform::RunLoop::main().reset();
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::UIApplication::sharedApplication().setURLOpener(nullptr);
        platform::installClock(nullptr);
        platform::Bundle::main().setResourcePath(previousResources);
        platform::AppFolders::setDataRoot("");
    }

    // Runs what is due, then lets transitions and animations end.
    void settle() {
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().advance(1.0);
    }

    const std::string previousResources = platform::Bundle::main().resourcePath();
    testsupport::TempDir dataRoot;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<velorin::AppDelegate> session = std::make_shared<velorin::AppDelegate>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(platform::Rect(0, 0, 375, 667));
    std::vector<std::string> opened;
};

// A screen pushed onto a navigation stack in the window, as the settings screen pushes its version
// and QR screens.
class PushedScreenTest : public SessionWindowTest {
protected:
    void SetUp() override {
        SessionWindowTest::SetUp();
        window->setRootViewController(stack);
        settle();
    }

    // Pushes the screen with its title, as the settings screen does, and lets the push end.
    template <class Screen>
    std::shared_ptr<Screen> push(const std::string& title) {
        auto screen = std::make_shared<Screen>();
        screen->setTitle(title);
        stack->pushViewController(screen, true);
        settle();
        return screen;
    }

    // A touch at the view's centre; what it starts runs, the clock stays.
    void tap(const platform::UIView& view) {
        const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        platform::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<platform::UINavigationController> stack =
        platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
};

}  // namespace settingstest

#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace settingstest {

// A screen pushed onto a navigation stack in a visible window of 375 × 667 points, as the settings
// screen pushes its version and QR screens: the app's resources, a session with a device record,
// a manual clock, and addresses handed to other apps collected instead of opened.
class PushedScreenTest : public testing::Test {
protected:
    void SetUp() override {
        platform::Bundle::main().setResourcePath(resources());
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
        window->setRootViewController(stack);
        settle();
    }

    void TearDown() override {
        window->setRootViewController(nullptr);
        platform::RunLoop::main().reset();
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::UIApplication::sharedApplication().setURLOpener(nullptr);
        platform::installClock(nullptr);
        platform::Bundle::main().setResourcePath(previousResources);
    }

    static std::string resources() {
        const char* folder = std::getenv("VELORIN_TEST_RESOURCES");
        return folder != nullptr ? folder : VELORIN_SOURCE_RESOURCES;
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

    // Runs what is due, then lets transitions and animations end.
    void settle() {
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().advance(1.0);
    }

    void tap(const platform::UIView& view) {
        const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        platform::RunLoop::main().runUntilIdle();
    }

    const std::string previousResources = platform::Bundle::main().resourcePath();
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<velorin::AppDelegate> session = std::make_shared<velorin::AppDelegate>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(platform::Rect(0, 0, 375, 667));
    std::shared_ptr<platform::UINavigationController> stack =
        platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
    std::vector<std::string> opened;
};

}  // namespace settingstest

#include "home/WebViewController.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ScreenTestSupport.h"
#include "platform/ui/UINavigationController.h"

namespace velorin {
namespace {

class HomeScreen : public platform::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(platform::UIViewController::installWillAppearHook(
            [pages = pages](platform::UIViewController& screen) { pages->push_back(std::string(screen.className())); }));
    }

    bool sawHomePage() const { return std::count(pages->begin(), pages->end(), "WebViewController") > 0; }

    std::shared_ptr<std::vector<std::string>> pages = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<WebViewController> home = std::make_shared<WebViewController>();
    std::shared_ptr<platform::UINavigationController> stack = platform::UINavigationController::initWithRootViewController(home);
};

TEST_F(HomeScreen, AppearingNeverReachesThePlatformsWillAppearStep) {
    window->setRootViewController(stack);
    stack->pushViewController(screen("B"), false);
    stack->popViewControllerAnimated(false);

    EXPECT_TRUE(home->isAppearing());
    EXPECT_FALSE(sawHomePage());
    EXPECT_EQ(std::count(pages->begin(), pages->end(), "RecordingScreen"), 1);
}

}  // namespace
}  // namespace velorin

#include "app/AppLaunch.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "home/WebViewController.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velorin::testing {
namespace {

using Lines = std::vector<std::string>;

// The process's own path through the desktop host, with the app's own (shared) service clients,
// which keep their journals in the first data root they see: this test's.
class ProcessRun : public ::testing::Test {
protected:
    void TearDown() override {
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::RunLoop::main().reset();
        platform::AppFolders::setDataRoot("");
        platform::Bundle::main().setResourcePath(resources);
        platform::UIScreen::mainScreen().setBounds(platform::Rect(0, 0, 375, 667));
    }

    int run(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        return runVelorin(static_cast<int>(argv.size()), argv.data());
    }

    testsupport::TempDir dataRoot;
    const std::string resources = platform::Bundle::main().resourcePath();
};

TEST_F(ProcessRun, ExitAfterLaunchLaunchesWithoutADisplayBecomesActiveThenEndsWithTheTerminateLine) {
    const int status = run({"velorin", "--exit-after-launch", "--data-dir", dataRoot.path(), "--resources", resources,
                            "--size", "320x568"});

    EXPECT_EQ(status, 0);
    const auto delegate = AppDelegate::shared();
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(delegate->navController(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WebViewController>(delegate->navController()->viewControllers().at(0)), nullptr);
    EXPECT_EQ(delegate->window()->frame(), platform::Rect(0, 0, 320, 568));
    EXPECT_EQ(actionLogMessages(), (Lines{"State:BecomeActive", "State:Terminate"}));
    EXPECT_TRUE(platform::fileExists(dataRoot.file("Library/Caches/Analytics/journal.jsonl")));
}

TEST_F(ProcessRun, UnknownOptionEndsWithoutLaunching) {
    EXPECT_EQ(run({"velorin", "--exit-after-launch", "--colour", "blue"}), 2);

    EXPECT_EQ(AppDelegate::shared(), nullptr);
}

}  // namespace
}  // namespace velorin::testing

#include "app/AppLaunch.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "home/WebViewController.h"
#include "platform/host/AddressHandOver.h"
#include "platform/ui/AlertPanel.h"
#include "support/TempDir.h"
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
        // The delegate and its first home screen keep each other for the life of the process. The
        // test's process goes on after the app has ended, so the delegate lets go of its screens.
        if (const auto delegate = AppDelegate::shared()) {
            delegate->setNavController(nullptr);
            delegate->setWebViewController(nullptr);
        }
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
    EXPECT_EQ(actionLogMessages(), (Lines{"Page:UINavigationController", "State:BecomeActive", "State:Terminate"}));
    EXPECT_TRUE(platform::fileExists(dataRoot.file("Library/Caches/Analytics/journal.jsonl")));
}

TEST_F(ProcessRun, UnknownOptionEndsWithoutLaunching) {
    EXPECT_EQ(run({"velorin", "--exit-after-launch", "--colour", "blue"}), 2);

    EXPECT_EQ(AppDelegate::shared(), nullptr);
}

// The runtime folder of this test, where the hand-over socket lies.
class AddressRun : public ProcessRun {
protected:
    void SetUp() override {
        if (const char* earlier = std::getenv("XDG_RUNTIME_DIR")) {
            earlierRuntime_ = earlier;
        }
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override {
        if (earlierRuntime_) {
            ::setenv("XDG_RUNTIME_DIR", earlierRuntime_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        ProcessRun::TearDown();
    }

    testsupport::TempDir runtime;

private:
    std::optional<std::string> earlierRuntime_;
};

TEST_F(AddressRun, WithNoAppRunningTheAppLaunchesAndOpensTheAddressThroughItsDelegate) {
    const int status = run({"velorin", "--exit-after-launch", "--data-dir", dataRoot.path(), "--resources", resources,
                            "wx5e1f7c3a9b2d4086://platformId=wechat?errCode=0"});

    EXPECT_EQ(status, 0);
    const auto alert = platform::visibleAlert();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "分享成功");
    // The user closes it, as the alert asks.
    platform::UIApplication::sharedApplication().keyWindow()->tap(alert->buttonCentre(0));
    EXPECT_EQ(platform::visibleAlert(), std::nullopt);
}

TEST_F(AddressRun, TheAddressGoesToTheAppThatRunsAndNothingElseStarts) {
    std::vector<std::string> received;
    platform::AddressListener runningApp(runtime.file("velorin.socket"),
                                         [&](const std::string& address) { received.push_back(address); });

    const int status = run({"velorin", "wx5e1f7c3a9b2d4086://platformId=wechat?errCode=-2"});

    EXPECT_EQ(status, 0);
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !received.empty(); }, 10));
    EXPECT_EQ(received, std::vector<std::string>{"wx5e1f7c3a9b2d4086://platformId=wechat?errCode=-2"});
}

// The program itself, for what it prints before anything of the app starts; `environment` holds
// assignments for it alone.
std::string outputOf(const std::string& arguments, const std::string& environment = "") {
    std::string output;
    FILE* pipe =
        ::popen((environment + " '" + VELORIN_PROGRAM + "' " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    return output + "exit " + std::to_string(WEXITSTATUS(status));
}

TEST(ProgramUsage, HelpListsTheAppsCommandsTheMakeoverAmongThem) {
    const std::string output = outputOf("--help");

    EXPECT_NE(output.find("makeover --photo PATH --gender woman|man --out RESULT.jpg"), std::string::npos) << output;
    EXPECT_NE(output.find("screenshot OUT.png"), std::string::npos) << output;
    EXPECT_NE(output.find(" URL "), std::string::npos) << output;
    EXPECT_TRUE(output.ends_with("exit 0")) << output;
}

// What only some screens need (the face check, the camera's face landmarks, the QR reader, the rarer
// picture formats, the desktop window and sound, the session's keyring) is opened by them when
// first needed: the dynamic linker neither maps nor relocates it at the program's start.
TEST(ProgramStart, LoadsNoLibraryThatOnlySomeScreensNeed) {
    const std::string loaded = outputOf("--headless --exit-after-launch", "LD_TRACE_LOADED_OBJECTS=1");

    ASSERT_NE(loaded.find("libopencv_core"), std::string::npos) << loaded;
    for (const char* library : {"libopencv_objdetect", "libopencv_dnn", "libprotobuf", "libdlib", "libZXing",
                                "libopencv_imgcodecs", "libSDL2", "libsndfile", "libpulse", "libsecret", "libgcrypt"}) {
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " is loaded at the start:\n" << loaded;
    }
}

class UsageError : public ::testing::TestWithParam<const char*> {};

TEST_P(UsageError, PrintsTheUsageAndNoLineOfTheAppsStart) {
    const std::string output = outputOf(GetParam());

    EXPECT_NE(output.find("sage: "), std::string::npos) << output;
    EXPECT_EQ(output.find("velorin["), std::string::npos) << output;
    EXPECT_FALSE(output.ends_with("exit 0")) << output;
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageError,
                         ::testing::Values("--bogus", "--scale 0", "makeover --bogus", "makeover --photo x.jpg"));

}  // namespace
}  // namespace velorin::testing

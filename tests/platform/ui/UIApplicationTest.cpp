/*
 * Tests the process-wide application object on top of ScreenTest's window, clock and run loop,
 * covering termination, the status bar, opening addresses, launch and the lifecycle states.
 * UIApplicationTest clears any URL opener and delegate a test set before the base TearDown
 * restores the rest. Termination tests check that the delegate is told, user defaults reach disk,
 * screens leave the window, queued main-loop work is dropped and global-queue work is awaited. The
 * URL tests feed addresses to a test opener, or to a fake xdg-open on PATH, and check what reaches
 * it. Parameterised suites cover address forms and sequences of host lifecycle steps.
 */
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/UserDefaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "support/TempDir.h"

namespace platform::testing {
namespace {

class UIApplicationTest : public ScreenTest {
protected:
    void TearDown() override {
        application.setURLOpener(nullptr);
        application.setDelegate(nullptr);
        ScreenTest::TearDown();
    }

    // A reference to the shared instance; every test changes the same object, so whatever a test
    // sets must be undone in TearDown.
    UIApplication& application = UIApplication::sharedApplication();
};

class TerminationRecorder : public UIApplicationDelegate {
public:
    void willTerminate(UIApplication&) override { told = true; }
    bool told = false;
};

// Defaults are kept under a temporary data root. Resetting the standard defaults after termination
// forces a fresh read from the file, so the value can only come back if termination wrote it. The
// final reset and empty root keep later tests away from the temporary folder.
TEST_F(UIApplicationTest, TerminationTellsTheDelegateAndWritesTheUserDefaultsStillWaiting) {
    const testsupport::TempDir data;
    AppFolders::setDataRoot(data.path());
    UserDefaults::resetStandardForTesting();
    const auto delegate = std::make_shared<TerminationRecorder>();
    application.setDelegate(delegate);
    UserDefaults::standard().setString("evaluateFlag", "EVALUATE");

    terminateApplication();
    // The next start reads the file again; nothing that was only in memory survives.
    UserDefaults::resetStandardForTesting();

    EXPECT_TRUE(delegate->told);
    EXPECT_EQ(UserDefaults::standard().stringForKey("evaluateFlag"), "EVALUATE");
    UserDefaults::resetStandardForTesting();
    AppFolders::setDataRoot("");
}

// The presented screen is appearing before termination. Afterwards neither screen is appearing,
// the root is cleared, and the task posted before termination never runs, even when the loop is
// run until idle.
TEST_F(UIApplicationTest, TerminationTakesTheScreensOffTheWindowAndDropsTheWorkStillWaiting) {
    const auto root = std::make_shared<UIViewController>();
    const auto presented = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    root->presentViewController(presented, false);
    ASSERT_TRUE(presented->isAppearing());
    bool ran = false;
    RunLoop::main().post([&ran] { ran = true; });

    terminateApplication();
    RunLoop::main().runUntilIdle();

    EXPECT_FALSE(presented->isAppearing());
    EXPECT_FALSE(root->isAppearing());
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_FALSE(ran);
}

// Lets the background work go on only once the application is told it ends.
class TerminationGate : public UIApplicationDelegate {
public:
    // Opens the gate when the delegate is told the application is terminating.
    void willTerminate(UIApplication&) override { opened.set_value(); }
    std::promise<void> opened;
};

// The queued task blocks until willTerminate fires, so terminateApplication must tell the delegate
// first and then wait for the global queue; `ended` being true right after the call shows that it
// waited. The final wait keeps the task from outliving the locals it references.
TEST_F(UIApplicationTest, TerminationWaitsForTheGlobalQueuesTasksToEnd) {
    const auto delegate = std::make_shared<TerminationGate>();
    application.setDelegate(delegate);
    std::atomic<bool> ended = false;
    DispatchQueue::global().async([opened = delegate->opened.get_future().share(), &ended] {
        opened.wait();
        ended = true;
    });

    terminateApplication();

    EXPECT_TRUE(ended);
    DispatchQueue::global().waitUntilIdle();
}

// The hidden flag and the animation follow the latest call, and the window's display version grows
// when the status bar changes.
TEST_F(UIApplicationTest, StatusBarHiddenStateKeepsTheLastAnimation) {
    application.setStatusBarHidden(true, UIStatusBarAnimation::Slide);
    EXPECT_TRUE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarAnimation(), UIStatusBarAnimation::Slide);
    const auto version = window->displayVersion();

    application.setStatusBarHidden(false, UIStatusBarAnimation::Fade);

    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarAnimation(), UIStatusBarAnimation::Fade);
    EXPECT_GT(window->displayVersion(), version);
}

// The opener receives every address, even one it refuses, and openURL returns whatever the opener
// returns.
TEST_F(UIApplicationTest, OpenURLHandsTheAddressToTheOpenerAndAnswersItsAnswer) {
    std::vector<std::string> opened;
    application.setURLOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return url.starts_with("https:");
    });

    EXPECT_TRUE(application.openURL("https://itunes.apple.com/app/id1"));
    EXPECT_FALSE(application.openURL("mailto:maker@example.com"));

    EXPECT_EQ(opened, (std::vector<std::string>{"https://itunes.apple.com/app/id1", "mailto:maker@example.com"}));
}

// An address, and whether it has a scheme that lets it reach the opener.
struct URLCase {
    std::string url;
    bool openable;
};

class CanOpenURL : public UIApplicationTest, public ::testing::WithParamInterface<URLCase> {};

// canOpenURL and openURL agree, and the opener is reached exactly when the address is accepted.
// The opener always answers true, so a false result can only come from the address check.
TEST_P(CanOpenURL, OnlyAddressesWithASchemeReachTheOpener) {
    bool reached = false;
    application.setURLOpener([&reached](const std::string&) { return reached = true; });

    EXPECT_EQ(application.canOpenURL(GetParam().url), GetParam().openable);
    EXPECT_EQ(application.openURL(GetParam().url), GetParam().openable);
    EXPECT_EQ(reached, GetParam().openable);
}

// The rejected forms include an empty address, one with no colon, a scheme beginning with '-' or a
// digit, an empty scheme, and a scheme containing a space.
INSTANTIATE_TEST_SUITE_P(Addresses, CanOpenURL,
                         ::testing::Values(URLCase{"https://example.com", true}, URLCase{"mailto:a@b.c", true},
                                           URLCase{"weixin://app/wx1/", true}, URLCase{"itms-apps://x", true},
                                           URLCase{"", false}, URLCase{"example.com", false},
                                           URLCase{"-https://x", false}, URLCase{":x", false},
                                           URLCase{"1ab://x", false}, URLCase{"a b://x", false}));

// A fake xdg-open placed first on PATH writes its argument count and first argument to a temporary
// file, then renames it, so the test never reads a half-written file.
TEST_F(UIApplicationTest, DefaultOpenerStartsXdgOpenWithTheAddressAsItsOnlyArgument) {
    testsupport::TempDir folder;
    const std::string script = folder.file("xdg-open");
    {
        std::ofstream out(script);
        out << "#!/bin/sh\n"
               "printf '%s\\n' \"$#\" \"$1\" > \"" << folder.file("args.tmp") << "\"\n"
               "mv \"" << folder.file("args.tmp") << "\" \"" << folder.file("args.txt") << "\"\n";
    }
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // getenv may return null, so an unset PATH is kept as empty.
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);
    // The address holds a space, a ';touch' and a '$(id)'. A count of 1, the address unchanged and
    // no 'pwned' file show that it was passed as one argument and not read by a shell.
    const std::string url = "https://example.com/?q=a b;touch " + folder.file("pwned") + "&x=$(id)";

    // PATH is restored straight after the call, before any assertion could return early.
    const bool opened = application.openURL(url);
    ::setenv("PATH", oldPath.c_str(), 1);

    ASSERT_TRUE(opened);
    // The script may finish after openURL returns, so the file is polled every 5 ms for up to 10
    // s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::ifstream(folder.file("args.txt")) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::stringstream arguments;
    arguments << std::ifstream(folder.file("args.txt")).rdbuf();
    EXPECT_EQ(arguments.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::ifstream(folder.file("pwned")));
}

class LaunchRecorder : public UIApplicationDelegate {
public:
    // Checks that the delegate is already installed when launch is reported, keeps the options and
    // answers false.
    bool didFinishLaunchingWithOptions(UIApplication& application, const Map& launchOptions) override {
        sawItselfAsDelegate = application.delegate().get() == this;
        options = launchOptions;
        return false;
    }
    bool sawItselfAsDelegate = false;
    Map options;
};

// runApplication returns the delegate's false, passes the options through unchanged and leaves the
// fixture's window key.
TEST_F(UIApplicationTest, RunApplicationInstallsTheDelegateAndLaunchesIt) {
    const auto delegate = std::make_shared<LaunchRecorder>();

    const bool answer = runApplication(delegate, Map{{"url", Value("weixin://x")}});

    EXPECT_FALSE(answer);
    EXPECT_TRUE(delegate->sawItselfAsDelegate);
    EXPECT_EQ(delegate->options.get("url"), Value("weixin://x"));
    EXPECT_EQ(application.keyWindow(), window);
}

// Writes each lifecycle step the delegate is told, in order.
class LifecycleRecorder : public UIApplicationDelegate {
public:
    // Each override logs a short tag, so the vector holds every notification in order.
    void willResignActive(UIApplication&) override { steps.push_back("resign"); }
    void didEnterBackground(UIApplication&) override { steps.push_back("background"); }
    void willEnterForeground(UIApplication&) override { steps.push_back("foreground"); }
    void didBecomeActive(UIApplication&) override { steps.push_back("active"); }
    std::vector<std::string> steps;
};

// Transitions the test asks the application to make, as a host would.
enum class HostStep { BecomeActive, ResignActive, EnterBackground, EnterForeground };

struct LifecycleCase {
    const char* name;
    std::vector<HostStep> hostSteps;
    std::vector<std::string> told;
    UIApplicationState state;
};

class ApplicationLifecycle : public UIApplicationTest, public ::testing::WithParamInterface<LifecycleCase> {};

// Starts from a launched application, replays the host steps, then compares the notifications and
// the final state.
TEST_P(ApplicationLifecycle, TellsTheDelegateEveryChangeInItsOrderAndNothingElse) {
    const auto delegate = std::make_shared<LifecycleRecorder>();
    runApplication(delegate);
    for (const HostStep step : GetParam().hostSteps) {
        switch (step) {
            case HostStep::BecomeActive: application.becomeActive(); break;
            case HostStep::ResignActive: application.resignActive(); break;
            case HostStep::EnterBackground: application.enterBackground(); break;
            case HostStep::EnterForeground: application.enterForeground(); break;
        }
    }
    EXPECT_EQ(delegate->steps, GetParam().told);
    EXPECT_EQ(application.applicationState(), GetParam().state);
}

// Leaving the active state for the background tells resign before background, and becoming active
// from the background tells foreground first. Launch alone leaves the state Inactive. Steps that
// repeat the current state, or that have no meaning from it, tell nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, ApplicationLifecycle,
    ::testing::Values(
        LifecycleCase{"LaunchedOnly", {}, {}, UIApplicationState::Inactive},
        LifecycleCase{"Launched", {HostStep::BecomeActive}, {"active"}, UIApplicationState::Active},
        LifecycleCase{"FocusLostAndBack",
                      {HostStep::BecomeActive, HostStep::ResignActive, HostStep::BecomeActive},
                      {"active", "resign", "active"}, UIApplicationState::Active},
        LifecycleCase{"MinimisedWhileActive", {HostStep::BecomeActive, HostStep::EnterBackground},
                      {"active", "resign", "background"}, UIApplicationState::Background},
        LifecycleCase{"RestoredThenFocused",
                      {HostStep::BecomeActive, HostStep::EnterBackground, HostStep::EnterForeground,
                       HostStep::BecomeActive},
                      {"active", "resign", "background", "foreground", "active"}, UIApplicationState::Active},
        LifecycleCase{"FocusedStraightFromTheBackground",
                      {HostStep::BecomeActive, HostStep::EnterBackground, HostStep::BecomeActive},
                      {"active", "resign", "background", "foreground", "active"}, UIApplicationState::Active},
        LifecycleCase{"RepeatsTellNothing",
                      {HostStep::BecomeActive, HostStep::BecomeActive, HostStep::EnterForeground,
                       HostStep::EnterBackground, HostStep::EnterBackground, HostStep::ResignActive},
                      {"active", "resign", "background"}, UIApplicationState::Background}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::testing

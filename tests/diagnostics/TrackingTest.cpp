/*
 * Checks what the tracking hooks write to the action log. A shown screen writes one "Page:" line
 * with its most derived class name, but only when its will-appear step reaches the base step. Each
 * button action writes an "Action:" line with its selector before the action runs, and a gesture
 * recognizer's action writes nothing. Before each test the fixture resets the main run loop,
 * points the data root at a temporary folder, installs the hooks and shows a key window, and
 * afterwards it undoes the run loop and the data root. ButtonScreen copies the log at the moment
 * each action runs, so ordering can be checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/ActionLogMessages.h"
#include "diagnostics/Tracking.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

using testing::actionLogMessages;

class ButtonScreen : public platform::UIViewController {
public:
    std::string_view className() const override { return "ButtonScreen"; }
    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override {
        // The table is built once, on the first call. perform looks the selector up and calls the
        // matching member on this screen, and its result is returned as is.
        static const platform::ActionTable<ButtonScreen> actions{
            {"nextBtnPressed:", &ButtonScreen::nextBtnPressed},
            {"alsoPressed:", &ButtonScreen::alsoPressed},
            {"viewTapped:", &ButtonScreen::viewTapped}};
        return actions.perform(*this, selector, sender, event);
    }
    // Keeps a copy of the whole log taken while the action runs, so a test can see whether the
    // Action line was already there.
    void nextBtnPressed() { linesSeenByActions.push_back(actionLogMessages()); }
    void alsoPressed() { linesSeenByActions.push_back(actionLogMessages()); }
    void viewTapped() { ++taps; }

    std::vector<std::vector<std::string>> linesSeenByActions;
    int taps = 0;
};

// A screen whose will-appear step does not pass on to the base step.
class SilentScreen : public platform::UIViewController {
public:
    std::string_view className() const override { return "SilentScreen"; }
    // With an empty body the base will-appear step is never reached, and the test below expects no
    // Page line as a result.
    void viewWillAppear(bool) override {}
};

class TrackingHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before the hooks and the window are set up keeps work queued by an earlier
        // test from running in this one.
        platform::RunLoop::main().reset();
        // Each test writes under its own temporary folder, so the log starts empty, as the
        // empty-log test expects.
        platform::AppFolders::setDataRoot(dataRoot_.path());
        installTrackingHooks();
        window_ = std::make_shared<platform::UIWindow>();
        window_->makeKeyAndVisible();
    }
    void TearDown() override {
        window_.reset();
        platform::RunLoop::main().reset();
        platform::AppFolders::setDataRoot("");
    }

    // The frame (100, 100, 80, 40) covers x 100 to 180 and y 100 to 140, so the tap at (140, 120)
    // hits its centre. Setting the screen as root shows it, which writes the Page line.
    std::shared_ptr<ButtonScreen> showButtonScreen() {
        auto screen = std::make_shared<ButtonScreen>();
        button_ = std::make_shared<platform::UIButton>();
        button_->setFrame({100, 100, 80, 40});
        screen->view()->addSubview(button_);
        window_->setRootViewController(screen);
        return screen;
    }

    testsupport::TempDir dataRoot_;
    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<platform::UIButton> button_;
};

TEST_F(TrackingHooks, ShownScreenWritesItsMostDerivedClassName) {
    showButtonScreen();
    EXPECT_EQ(actionLogMessages(), std::vector<std::string>{"Page:ButtonScreen"});
}

TEST_F(TrackingHooks, ScreenThatSkipsTheBaseWillAppearStepWritesNothing) {
    window_->setRootViewController(std::make_shared<SilentScreen>());
    EXPECT_TRUE(actionLogMessages().empty());
}

TEST_F(TrackingHooks, ButtonWritesOneLineBeforeItsActionRuns) {
    auto screen = showButtonScreen();
    button_->addTarget(screen, "nextBtnPressed:", platform::UIControlEvents::TouchUpInside);
    window_->tap({140, 120});
    ASSERT_EQ(screen->linesSeenByActions.size(), 1u);
    // back() is the newest line at the time the action ran, which shows the Action line was
    // written before the action body.
    EXPECT_EQ(screen->linesSeenByActions[0].back(), "Action:nextBtnPressed:");
    EXPECT_EQ(actionLogMessages(), (std::vector<std::string>{"Page:ButtonScreen", "Action:nextBtnPressed:"}));
}

TEST_F(TrackingHooks, TwoActionsForOneEventWriteTwoLinesInOrder) {
    auto screen = showButtonScreen();
    button_->addTarget(screen, "nextBtnPressed:", platform::UIControlEvents::TouchUpInside);
    button_->addTarget(screen, "alsoPressed:", platform::UIControlEvents::TouchUpInside);
    window_->tap({140, 120});
    EXPECT_EQ(actionLogMessages(),
              (std::vector<std::string>{"Page:ButtonScreen", "Action:nextBtnPressed:", "Action:alsoPressed:"}));
}

TEST_F(TrackingHooks, GestureTapWritesNothing) {
    auto screen = showButtonScreen();
    auto tap = std::make_shared<platform::UITapGestureRecognizer>();
    tap->addTarget(screen, "viewTapped:");
    screen->view()->addGestureRecognizer(tap);
    // (20, 400) lies outside the button's frame, so only the view's recognizer sees this tap.
    window_->tap({20, 400});
    EXPECT_EQ(screen->taps, 1);
    EXPECT_EQ(actionLogMessages(), std::vector<std::string>{"Page:ButtonScreen"});
}

}  // namespace
}  // namespace velorin

/*
 * Tests for the navigation bar of a UINavigationController. They cover its frame under the status
 * bar, a title that follows the top screen, bar button items and custom views, the back control,
 * hiding, and a layer transition added around a push. The fixture makes A, titled "Home", the root
 * of a navigation controller that serves as the window's root. It also installs a UIControl action
 * hook that writes "hook <selector>" into the same log the ActionRecorder fills, so tests can see
 * that the hook runs before the target's action.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "UITestSupport.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"

namespace platform::testing {
namespace {

using Steps = std::vector<std::string>;

class NavigationBar : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The title is set before the controller goes into the window, so the bar shows "Home"
        // from the start.
        root->setTitle("Home");
        window->setRootViewController(navigation);
        // The hook captures the log pointer, not the fixture, and writes into the same vector the
        // recorder uses.
        UIControl::installActionHook([log = actions->log](std::string_view selector) {
            log->push_back("hook " + std::string(selector));
        });
    }

    // Members are initialised in declaration order, and navigation's initialiser uses root, so
    // root must be declared first.
    std::shared_ptr<RecordingScreen> root = screen("A");
    std::shared_ptr<UINavigationController> navigation = UINavigationController::initWithRootViewController(root);
    std::shared_ptr<ActionRecorder> actions = std::make_shared<ActionRecorder>();
};

TEST_F(NavigationBar, SitsBelowTheStatusBarAndMovesUpWhenItHides) {
    // The 44-high bar starts at y 20, below the status bar. Root's view still fills the whole
    // 375x667 window, with the bar over it.
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, 20, 375, 44));
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 375, 667));

    UIApplication::sharedApplication().setStatusBarHidden(true, UIStatusBarAnimation::Slide);

    // With the status bar hidden, the bar moves up to y 0.
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, 0, 375, 44));
}

TEST_F(NavigationBar, ShowsTheTopScreensTitle) {
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text(), "Home");
    // Retitling the top screen after it is shown updates the bar's label at once.
    root->setTitle("Start");
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text(), "Start");
}

TEST_F(NavigationBar, TitleSitsInTheBarInTheWindow) {
    const auto& title = navigation->navigationBar()->titleLabel();
    EXPECT_EQ(title->superview(), navigation->navigationBar());
    EXPECT_EQ(title->window(), window);
    // Passing nullptr converts to window coordinates. The title must sit at or below y 20 and in
    // from the left edge.
    const Rect inWindow = title->convertRectToView(title->bounds(), nullptr);
    EXPECT_GE(inWindow.minY(), 20);
    EXPECT_GT(inWindow.minX(), 0);
}

TEST_F(NavigationBar, TouchedBarButtonItemSendsItsActionThroughTheActionHook) {
    root->navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>("Done", UIBarButtonItemStyle::Done, actions, "donePressed:"));
    // The bar places the view built for the item as its rightView.
    const auto button = navigation->navigationBar()->rightView();
    ASSERT_NE(button, nullptr);

    window->tap(centreInWindow(*button));

    // The hook sees the selector first, and then the target receives the action.
    EXPECT_EQ(*actions->log, (Steps{"hook donePressed:", "donePressed:"}));
}

TEST_F(NavigationBar, CustomViewItemKeepsItsSizeAndHandlesItsOwnTouches) {
    const auto close = std::make_shared<UIButton>(Rect(0, 0, 50, 36));
    close->addTarget(actions, "clickedClose:", UIControlEvents::TouchUpInside);
    root->navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(close));

    EXPECT_EQ(close->superview(), navigation->navigationBar());
    // The custom view keeps its own 50x36 size. It sits at the side margin and at y 4, which
    // centres 36 in the 44-high bar: (44 - 36) / 2 = 4.
    EXPECT_EQ(close->frame(), Rect(UINavigationBar::kSideMargin, 4, 50, 36));
    window->tap(centreInWindow(*close));
    EXPECT_EQ(*actions->log, (Steps{"hook clickedClose:", "clickedClose:"}));
}

TEST_F(NavigationBar, BackControlNamesTheScreenBelowAndPopsWithoutAControlAction) {
    navigation->pushViewController(screen("B"), false);
    // The back control is a UILabel that shows the title of the screen below.
    const auto back = std::dynamic_pointer_cast<UILabel>(navigation->navigationBar()->leftView());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), "Home");

    window->tap(centreInWindow(*back));
    finishTransitions();

    EXPECT_EQ(navigation->viewControllers().size(), 1U);
    // Popping by the back label goes through neither the hook nor any target, so the log stays
    // empty. Back at root, there is no left view.
    EXPECT_TRUE(actions->log->empty());
    EXPECT_EQ(navigation->navigationBar()->leftView(), nullptr);
}

TEST_F(NavigationBar, LeftItemAndHiddenBackButtonReplaceTheBackControl) {
    const auto b = screen("B");
    navigation->pushViewController(b, false);
    b->navigationItem().setHidesBackButton(true);
    // Hiding B's back button leaves the left slot empty; setting a left item then fills it with a
    // UIButton.
    EXPECT_EQ(navigation->navigationBar()->leftView(), nullptr);

    b->navigationItem().setLeftBarButtonItem(
        std::make_shared<UIBarButtonItem>("Back", UIBarButtonItemStyle::Plain, actions, "goBack:"));
    EXPECT_NE(std::dynamic_pointer_cast<UIButton>(navigation->navigationBar()->leftView()), nullptr);
}

TEST_F(NavigationBar, HiddenBarTakesNoTouches) {
    root->navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>("Done", UIBarButtonItemStyle::Done, actions, "donePressed:"));
    // The point is taken while the bar is visible, so the later tap lands where Done was.
    const Point done = centreInWindow(*navigation->navigationBar()->rightView());

    navigation->setNavigationBarHidden(true, false);
    window->tap(done);

    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    // Both hidden flags are set, and the tap reaches no control.
    EXPECT_TRUE(actions->log->empty());
}

TEST_F(NavigationBar, PushRecordedWithALayerTransitionKeepsTheRecordForItsDuration) {
    CAAnimation transition = CAAnimation::transition("push", "fromRight");
    transition.duration = 0.8;
    // The layer transition is added before a push without animation. The push must neither replace
    // nor drop it.
    navigation->view()->layer().addAnimation(transition);
    navigation->pushViewController(screen("B"), false);

    ASSERT_EQ(navigation->view()->layer().animations().size(), 1U);
    EXPECT_EQ(navigation->view()->layer().animations().front().animation, transition);
    EXPECT_EQ(navigation->viewControllers().size(), 2U);
    // The record stays until the run loop passes the animation's 0.8-second duration.
    RunLoop::main().advance(0.8);
    EXPECT_TRUE(navigation->view()->layer().animations().empty());
}

}  // namespace
}  // namespace platform::testing

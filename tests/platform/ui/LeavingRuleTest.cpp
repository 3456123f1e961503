/*
 * Parameterised tests check that calling leave() on a screen undoes however that screen was shown.
 * Each LeavingCase builds a scene over root screen A with a screen named L. The shared test body
 * checks the first lifecycle step that leave() logs, then runs the scene's own check once
 * transitions finish. The ScreenRelease tests use weak pointers to check that a dismissed stack,
 * or a popped screen, is freed once its transition ends. All of them rely on ScreenTest's
 * screen(), window, finishTransitions() and takeLog().
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/ui/UINavigationController.h"

namespace platform::testing {
namespace {

// A scene on top of root screen A: the screen that leaves, and what must hold once it has left.
struct Scene {
    // The screen whose leave() is called; the shared_ptr keeps it alive after build returns.
    std::shared_ptr<UIViewController> leaving;
    // Called with root A after all transitions finish, so each case asserts on the state its own
    // way of showing leaves behind.
    std::function<void(UIViewController& root)> expectAfterLeaving;
};

struct LeavingCase {
    // Used by the name generator in INSTANTIATE_TEST_SUITE_P as the test name suffix, so it may
    // hold only letters, digits and underscores.
    std::string name;
    // The factory argument wraps the fixture's screen(), because the lambdas in the Values list
    // cannot reach the fixture themselves.
    std::function<Scene(UIViewController& root, const std::function<std::shared_ptr<RecordingScreen>(std::string)>&)>
        build;
};

class LeavingRule : public ScreenTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingRule, LeavesAnimatedTheWayTheScreenWasShown) {
    const auto root = screen("A");
    window->setRootViewController(root);
    // The factory captures this, so every screen a case makes logs into this fixture's log.
    const Scene scene = GetParam().build(*root, [this](std::string name) { return screen(std::move(name)); });
    // Setup transitions are finished and their log is discarded, so the log read after leave()
    // holds only the steps that leaving caused.
    finishTransitions();
    takeLog();

    scene.leaving->leave();

    // This is read before transitions finish. Every case shows L without animation, yet the first
    // step must already be L's animated willDisappear.
    const auto atOnce = takeLog();
    ASSERT_FALSE(atOnce.empty());
    EXPECT_EQ(atOnce.front(), "L willDisappear animated");
    finishTransitions();
    // Transitions are finished first, so each case checks the settled state.
    scene.expectAfterLeaving(*root);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LeavingRule,
    ::testing::Values(
        LeavingCase{"PresentedWithoutNavigationDismissesItself",
                    [](UIViewController& root, const auto& make) {
                        auto leaving = make("L");
                        root.presentViewController(leaving, false);
                        // L is presented straight on root, so leaving dismisses it: root has
                        // nothing presented and is appearing again.
                        return Scene{leaving, [](UIViewController& root) {
                                         EXPECT_EQ(root.presentedViewController(), nullptr);
                                         EXPECT_TRUE(root.isAppearing());
                                     }};
                    }},
        LeavingCase{"RootOfPresentedStackDismissesTheStack",
                    [](UIViewController& root, const auto& make) {
                        auto leaving = make("L");
                        // L is the root of a presented navigation stack. Leaving dismisses the
                        // whole stack rather than popping.
                        root.presentViewController(UINavigationController::initWithRootViewController(leaving), false);
                        return Scene{leaving, [](UIViewController& root) {
                                         EXPECT_EQ(root.presentedViewController(), nullptr);
                                     }};
                    }},
        LeavingCase{"PushedScreenIsPopped",
                    [](UIViewController& root, const auto& make) {
                        auto leaving = make("L");
                        const auto navigation = UINavigationController::initWithRootViewController(make("B"));
                        root.presentViewController(navigation, false);
                        navigation->pushViewController(leaving, false);
                        // The lambda captures navigation by value, so the controller is still
                        // alive when the check runs.
                        return Scene{leaving, [navigation](UIViewController& root) {
                                         // L was pushed over B, so leaving pops only L: the stack
                                         // stays presented with B alone.
                                         EXPECT_EQ(root.presentedViewController(), navigation);
                                         ASSERT_EQ(navigation->viewControllers().size(), 1U);
                                         // static_pointer_cast is valid here because make only
                                         // returns RecordingScreens.
                                         EXPECT_EQ(std::static_pointer_cast<RecordingScreen>(
                                                       navigation->topViewController())->name,
                                                   "B");
                                     }};
                    }}),
    [](const ::testing::TestParamInfo<LeavingCase>& info) { return info.param.name; });

class ScreenRelease : public ScreenTest {};

TEST_F(ScreenRelease, DismissedStackReleasesItsScreensOnceTheTransitionEnds) {
    const auto root = screen("A");
    window->setRootViewController(root);
    // Weak pointers watch each object's lifetime without keeping it alive.
    std::weak_ptr<UIViewController> bottom;
    std::weak_ptr<UIViewController> top;
    std::weak_ptr<UINavigationController> stack;
    std::weak_ptr<UIView> topView;
    {
        auto b = screen("B");
        auto c = screen("C");
        auto navigation = UINavigationController::initWithRootViewController(b);
        root->presentViewController(navigation, true);
        navigation->pushViewController(c, true);
        finishTransitions();
        bottom = b;
        top = c;
        stack = navigation;
        // C's view is watched too, since it must be freed along with its screen.
        topView = c->view();
    }

    root->dismissViewControllerAnimated(true);
    // While the animated dismissal runs, the top screen must still be alive.
    EXPECT_FALSE(top.expired());
    finishTransitions();

    // Once the transition ends, all four objects must be gone.
    EXPECT_TRUE(bottom.expired());
    EXPECT_TRUE(top.expired());
    EXPECT_TRUE(stack.expired());
    EXPECT_TRUE(topView.expired());
}

TEST_F(ScreenRelease, PoppedScreenIsReleasedAndForgetsItsNavigationController) {
    const auto navigation = UINavigationController::initWithRootViewController(screen("A"));
    window->setRootViewController(navigation);
    std::weak_ptr<UIViewController> pushed;
    {
        auto b = screen("B");
        navigation->pushViewController(b, false);
        pushed = b;
    }

    auto popped = navigation->popViewControllerAnimated(true);
    // During the animated pop, the popped screen still reports its navigation controller. The link
    // is cleared only when the transition finishes.
    EXPECT_EQ(popped->navigationController(), navigation);
    finishTransitions();
    EXPECT_EQ(popped->navigationController(), nullptr);
    // After the test's own reference is dropped, pushed expires only if nothing else kept B.
    popped.reset();

    EXPECT_TRUE(pushed.expired());
}

}  // namespace
}  // namespace platform::testing

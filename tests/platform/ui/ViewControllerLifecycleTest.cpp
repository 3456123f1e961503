/*
 * Checks the order of view-controller lifecycle calls, and where views sit in the window, as roots
 * are set and screens are pushed, popped, presented and dismissed. screen(name) builds a
 * RecordingScreen that appends entries such as "A load" or "B willAppear animated" to a shared
 * log, and takeLog hands them back. Each test takes the log after setting up and compares only
 * what its action produced. Animated transitions call will steps at once and did steps only when
 * finishTransitions runs or the run loop passes kTransitionDuration. The parameterised suite runs
 * one such transition per case.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UINavigationController.h"

namespace platform::testing {
namespace {

using Steps = std::vector<std::string>;

class ViewControllerLifecycle : public ScreenTest {};

// The view is built on the first call to view() only; later calls return the same object, which
// starts at (0, 0, 375, 667).
TEST_F(ViewControllerLifecycle, ViewLoadsOnFirstAccessOnly) {
    const auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    const auto view = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(view->frame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(takeLog(), (Steps{"A load"}));
}

// Even across a push, a pop and a second push of the same screen, "B load" must appear exactly
// once.
TEST_F(ViewControllerLifecycle, ScreenPushedPoppedAndPushedAgainLoadsItsViewOnce) {
    const auto b = screen("B");
    const auto navigation = UINavigationController::initWithRootViewController(screen("A"));
    window->setRootViewController(navigation);
    navigation->pushViewController(b, false);
    navigation->popViewControllerAnimated(false);
    navigation->pushViewController(b, false);
    const auto entries = takeLog();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "B load"), 1);
}

// Setting the root of a hidden window logs nothing. Showing the window loads the root's view, adds
// it at the window's bounds and sends both appear steps. The last line makes the fixture's window
// key again before teardown.
TEST_F(ViewControllerLifecycle, RootOfHiddenWindowLoadsAndAppearsWhenTheWindowIsShown) {
    const auto hidden = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    const auto a = screen("A");
    hidden->setRootViewController(a);
    EXPECT_TRUE(takeLog().empty());

    hidden->makeKeyAndVisible();

    EXPECT_EQ(takeLog(), (Steps{"A load", "A willAppear", "A didAppear"}));
    EXPECT_EQ(a->view()->superview(), hidden);
    EXPECT_EQ(a->view()->frame(), hidden->bounds());
    window->makeKeyAndVisible();
}

// The old root gets both disappear steps before the new root loads, and its view is taken out of
// the window.
TEST_F(ViewControllerLifecycle, ReplacedRootDisappearsAndLeavesTheWindow) {
    const auto a = screen("A");
    window->setRootViewController(a);
    takeLog();

    window->setRootViewController(screen("B"));

    EXPECT_EQ(takeLog(), (Steps{"A willDisappear", "A didDisappear", "B load", "B willAppear", "B didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
}

// With an animated present, the completion runs only after both did steps, once the transition
// finishes.
TEST_F(ViewControllerLifecycle, PresentCompletionRunsAfterTheDidSteps) {
    const auto a = screen("A");
    window->setRootViewController(a);
    a->presentViewController(screen("B"), true, [this] { log->push_back("completion"); });
    takeLog();

    finishTransitions();

    EXPECT_EQ(takeLog(), (Steps{"A didDisappear animated", "B didAppear animated", "completion"}));
}

// The presented view is added straight to the window at full bounds while the presenter's view is
// removed. Dismissing reverses both moves and clears the presenter's link to B.
TEST_F(ViewControllerLifecycle, PresentedViewCoversTheWindowAndThePresenterViewLeavesIt) {
    const auto a = screen("A");
    const auto b = screen("B");
    window->setRootViewController(a);

    a->presentViewController(b, false);

    EXPECT_EQ(b->view()->superview(), window);
    EXPECT_EQ(b->view()->frame(), window->bounds());
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);

    b->dismissViewControllerAnimated(false);

    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

// A second present from a screen that already presents is refused with a system log message, and B
// stays presented and on screen.
TEST_F(ViewControllerLifecycle, PresentingFromAScreenThatAlreadyPresentsIsRefused) {
    const auto a = screen("A");
    window->setRootViewController(a);
    a->presentViewController(screen("B"), false);
    // The capture starts after the first present, so the message checked comes from the refused
    // call.
    SystemLogCapture capture;

    a->presentViewController(screen("C"), false);

    EXPECT_EQ(a->presentedViewController()->view()->superview(), window);
    EXPECT_EQ(std::static_pointer_cast<RecordingScreen>(a->presentedViewController())->name, "B");
    EXPECT_TRUE(capture.contains("already presents"));
}

// A screen whose view is in no window cannot present: nothing is presented, the completion does
// not run and the log names the cause.
TEST_F(ViewControllerLifecycle, PresentingFromAScreenOutsideAnyWindowIsRefused) {
    const auto a = screen("A");
    bool completed = false;
    SystemLogCapture capture;

    a->presentViewController(screen("B"), false, [&completed] { completed = true; });

    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(capture.contains("not in a window"));
}

// Dismissing from the bottom screen A removes both B and C. Only the top screen C and A get steps,
// B gets none, and afterwards A's view is the window's only subview.
TEST_F(ViewControllerLifecycle, DismissingAStackOfPresentedScreensDismissesEverythingAbove) {
    const auto a = screen("A");
    const auto b = screen("B");
    const auto c = screen("C");
    window->setRootViewController(a);
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    takeLog();

    a->dismissViewControllerAnimated(true);

    EXPECT_EQ(takeLog(), (Steps{"C willDisappear animated", "A willAppear animated"}));
    finishTransitions();
    EXPECT_EQ(takeLog(), (Steps{"C didDisappear animated", "A didAppear animated"}));
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    ASSERT_EQ(window->subviews().size(), 1U);
    EXPECT_EQ(window->subviews().front(), a->view());
}

// Notes its view's frame as it is about to appear.
class FrameNotingScreen : public UIViewController {
public:
    // Calls the base first, then records the frame, so each entry shows the frame as the will step
    // runs.
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        framesAtWillAppear.push_back(view()->frame());
    }
    std::vector<Rect> framesAtWillAppear;
};

// In a 320 by 480 window, both the root of the window's stack and the root of a presented stack
// must already fill the window when viewWillAppear runs. The last two lines clear the small
// window's root and make the fixture window key again.
TEST_F(ViewControllerLifecycle, ScreensInAStackFillTheWindowBeforeTheyAppear) {
    const auto small = std::make_shared<UIWindow>(Rect(0, 0, 320, 480));
    small->makeKeyAndVisible();
    const auto root = std::make_shared<FrameNotingScreen>();
    const auto presented = std::make_shared<FrameNotingScreen>();
    small->setRootViewController(UINavigationController::initWithRootViewController(root));

    root->presentViewController(UINavigationController::initWithRootViewController(presented), false);

    EXPECT_EQ(root->framesAtWillAppear, (std::vector<Rect>{Rect(0, 0, 320, 480)}));
    EXPECT_EQ(presented->framesAtWillAppear, (std::vector<Rect>{Rect(0, 0, 320, 480)}));
    small->setRootViewController(nullptr);
    window->makeKeyAndVisible();
}

// One transition, from a scene the case builds: the steps called at once, then those called when
// the animation ends.
using MakeScreen = std::function<std::shared_ptr<RecordingScreen>(std::string)>;

// prepare builds the scene in the window and returns the action to run. atOnce holds the steps
// expected during that action, and atEnd those expected when the animation ends, which is empty
// for unanimated cases.
struct TransitionCase {
    std::string name;
    bool animated;
    std::function<std::function<void()>(MakeScreen, UIWindow&, bool animated)> prepare;
    Steps atOnce;
    Steps atEnd;
};

class TransitionOrder : public ScreenTest, public ::testing::WithParamInterface<TransitionCase> {};

// The setup in prepare runs transitions of its own, so they are finished and the log is taken
// before act. For animated cases the clock goes to 0.01 s short of kTransitionDuration with no new
// steps, then up to the duration.
TEST_P(TransitionOrder, CallsWillStepsAtOnceAndDidStepsWhenTheTransitionEnds) {
    const TransitionCase& transition = GetParam();
    // Routing through the fixture's screen() makes every case's screens write to the shared log.
    const auto act =
        transition.prepare([this](std::string name) { return screen(std::move(name)); }, *window, transition.animated);
    finishTransitions();
    takeLog();

    act();

    EXPECT_EQ(takeLog(), transition.atOnce);
    if (transition.animated) {
        RunLoop::main().advance(UIViewController::kTransitionDuration - 0.01);
        EXPECT_TRUE(takeLog().empty());
        RunLoop::main().advance(0.01);
    }
    EXPECT_EQ(takeLog(), transition.atEnd);
}

// B is created while preparing, but its view loads only when pushed, which is why "B load" is in
// atOnce.
std::function<void()> push(MakeScreen make, UIWindow& window, bool animated) {
    const auto navigation = UINavigationController::initWithRootViewController(make("A"));
    window.setRootViewController(navigation);
    return [navigation, b = make("B"), animated] { navigation->pushViewController(b, animated); };
}

// B is pushed without animation during setup, so the action pops back to A.
std::function<void()> pop(MakeScreen make, UIWindow& window, bool animated) {
    const auto navigation = UINavigationController::initWithRootViewController(make("A"));
    window.setRootViewController(navigation);
    navigation->pushViewController(make("B"), false);
    return [navigation, animated] { navigation->popViewControllerAnimated(animated); };
}

// The action pops from C straight to A over B, and only C and A are expected to log steps.
std::function<void()> popToRoot(MakeScreen make, UIWindow& window, bool animated) {
    const auto navigation = UINavigationController::initWithRootViewController(make("A"));
    window.setRootViewController(navigation);
    navigation->pushViewController(make("B"), false);
    navigation->pushViewController(make("C"), false);
    return [navigation, animated] { navigation->popToRootViewControllerAnimated(animated); };
}

std::function<void()> present(MakeScreen make, UIWindow& window, bool animated) {
    const auto a = make("A");
    window.setRootViewController(a);
    return [a, b = make("B"), animated] { a->presentViewController(b, animated); };
}

// B is wrapped in a navigation controller, yet the case expects the same steps as a plain present,
// logged by B itself.
std::function<void()> presentStack(MakeScreen make, UIWindow& window, bool animated) {
    const auto a = make("A");
    window.setRootViewController(a);
    return [a, b = make("B"), animated] {
        a->presentViewController(UINavigationController::initWithRootViewController(b), animated);
    };
}

// B is presented without animation during setup, and the action dismisses it from B itself.
std::function<void()> dismiss(MakeScreen make, UIWindow& window, bool animated) {
    const auto a = make("A");
    const auto b = make("B");
    window.setRootViewController(a);
    a->presentViewController(b, false);
    return [b, animated] { b->dismissViewControllerAnimated(animated); };
}

// Unanimated cases expect will and did steps interleaved in atOnce, while animated ones split them
// between atOnce and atEnd. "load" comes first for a screen shown for the first time.
INSTANTIATE_TEST_SUITE_P(
    Transitions, TransitionOrder,
    ::testing::Values(
        TransitionCase{"PushAnimated", true,
                       push,
                       {"B load", "A willDisappear animated", "B willAppear animated"},
                       {"A didDisappear animated", "B didAppear animated"}},
        TransitionCase{"Push", false,
                       push,
                       {"B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"},
                       {}},
        TransitionCase{"PopAnimated", true,
                       pop,
                       {"B willDisappear animated", "A willAppear animated"},
                       {"B didDisappear animated", "A didAppear animated"}},
        TransitionCase{"Pop", false,
                       pop,
                       {"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"},
                       {}},
        TransitionCase{"PopToRootAnimated", true,
                       popToRoot,
                       {"C willDisappear animated", "A willAppear animated"},
                       {"C didDisappear animated", "A didAppear animated"}},
        TransitionCase{"PresentAnimated", true,
                       present,
                       {"B load", "A willDisappear animated", "B willAppear animated"},
                       {"A didDisappear animated", "B didAppear animated"}},
        TransitionCase{"Present", false,
                       present,
                       {"B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"},
                       {}},
        TransitionCase{"PresentNavigationStackAnimated", true,
                       presentStack,
                       {"B load", "A willDisappear animated", "B willAppear animated"},
                       {"A didDisappear animated", "B didAppear animated"}},
        TransitionCase{"DismissAnimated", true,
                       dismiss,
                       {"B willDisappear animated", "A willAppear animated"},
                       {"B didDisappear animated", "A didAppear animated"}},
        TransitionCase{"Dismiss", false,
                       dismiss,
                       {"B willDisappear", "A willAppear", "B didDisappear", "A didAppear"},
                       {}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::testing

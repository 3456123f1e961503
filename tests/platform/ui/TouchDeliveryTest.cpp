/*
 * Tests how the window routes touches to views. The view a touch first lands on keeps it;
 * unhandled touches move up the responder chain, with a view's owning responder ahead of its
 * superview; and hidden or non-interactive windows take nothing. Small view subclasses record
 * phases, locations, touch counts and tap counts. GestureTest supplies the window, the logging
 * `area` view and a manual clock used for tap timing. A few tests build their own window to check
 * ownership, key-window handling, the root view controller and the main screen's defaults.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GestureTestSupport.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

namespace platform {
namespace {

using testing::GestureTest;
using testing::TouchLoggingView;

using TouchDeliveryTest = GestureTest;

// The move and lift at (350, 600) still go to `area`, where the touch began.
TEST_F(TouchDeliveryTest, TouchStaysWithTheViewItLandedOnWhereverItGoes) {
    window->touchDown({100, 150});
    window->touchMove({350, 600});
    window->touchUp({350, 600});
    EXPECT_EQ(area->calls, (std::vector<std::string>{"began", "moved", "ended"}));
}

class PhaseWatchingView : public UIView {
public:
    using UIView::UIView;
    // Records every touch in the event with its phase, plus the first moved touch's current and
    // previous points in this view's coordinates.
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override {
        for (const auto& touch : event.allTouches()) {
            phases.push_back(touch->phase());
        }
        lastLocation = touches.front()->locationInView(this);
        previousLocation = touches.front()->previousLocationInView(this);
    }
    std::vector<UITouchPhase> phases;
    Point lastLocation;
    Point previousLocation;
};

// The watcher's origin is (0, 400), so finger 0 goes from (10, 410) to (20, 430), that is (10, 10)
// to (20, 30) locally. Finger 1 does not move, yet the event still carries it as Stationary.
TEST_F(TouchDeliveryTest, EventCarriesTheStillFingersAsStationary) {
    auto watcher = std::make_shared<PhaseWatchingView>(Rect(0, 400, 375, 200));
    watcher->setMultipleTouchEnabled(true);
    window->addSubview(watcher);
    window->sendTouches({{0, {10, 410}, UITouchPhase::Began}, {1, {100, 410}, UITouchPhase::Began}});
    window->touchMove({20, 430}, 0);
    EXPECT_EQ(watcher->phases, (std::vector<UITouchPhase>{UITouchPhase::Moved, UITouchPhase::Stationary}));
    EXPECT_EQ(watcher->lastLocation, (Point{20, 30}));
    EXPECT_EQ(watcher->previousLocation, (Point{10, 10}));
}

// Both fingers begin and end together, and without multiple touch each of the area's calls carries
// one touch. After enabling it and clearing the logs, the single began call holds both fingers.
TEST_F(TouchDeliveryTest, ViewWithoutMultipleTouchSeesOnlyItsFirstFinger) {
    window->sendTouches({{0, {100, 150}, UITouchPhase::Began}, {1, {200, 150}, UITouchPhase::Began}});
    window->sendTouches({{0, {100, 150}, UITouchPhase::Ended}, {1, {200, 150}, UITouchPhase::Ended}});
    EXPECT_EQ(area->touchCounts, (std::vector<std::size_t>{1, 1}));
    area->setMultipleTouchEnabled(true);
    area->calls.clear();
    area->touchCounts.clear();
    window->sendTouches({{0, {100, 150}, UITouchPhase::Began}, {1, {200, 150}, UITouchPhase::Began}});
    EXPECT_EQ(area->touchCounts, (std::vector<std::size_t>{2}));
}

// (70, 120) lands on the plain subview at (20, 20). That view does not handle touches, so its
// superview `area` gets began and ended.
TEST_F(TouchDeliveryTest, UnhandledTouchesTravelUpTheResponderChain) {
    auto plain = std::make_shared<UIView>(Rect(10, 10, 50, 50));
    area->addSubview(plain);
    window->tap({70, 120});
    EXPECT_EQ(area->calls, (std::vector<std::string>{"began", "ended"}));
}

class ScreenResponder : public UIResponder {
public:
    // Counts only the began calls it receives.
    void touchesBegan(const UITouchSet&, const UIEvent&) override { ++began; }
    int began = 0;
};

// The screen responder takes the touch before `area`, and since it does not pass the touch on,
// `area` logs nothing.
TEST_F(TouchDeliveryTest, OwningScreenComesBeforeTheSuperviewInTheChain) {
    auto screenView = std::make_shared<UIView>(Rect(10, 10, 50, 50));
    auto screen = std::make_shared<ScreenResponder>();
    screenView->setOwningResponder(screen);
    area->addSubview(screenView);
    window->tap({70, 120});
    EXPECT_EQ(screen->began, 1);
    EXPECT_TRUE(area->calls.empty());
}

// Detaching the view between down and up does not stop the lift from reaching it.
TEST_F(TouchDeliveryTest, ViewRemovedDuringATouchStillHearsItsEnd) {
    window->touchDown({100, 150});
    area->removeFromSuperview();
    window->touchUp({100, 150});
    EXPECT_EQ(area->calls, (std::vector<std::string>{"began", "ended"}));
}

// No fixture is used, so the test's locals are the only owners of the window, its view and its
// recognizer. After the block all three must be freed even though neither touch ever ended, so
// touches still in progress must not keep them alive.
TEST(TouchThatNeverEnds, KeepsNeitherItsWindowNorItsViewNorItsRecognizersAlive) {
    std::weak_ptr<UIWindow> weakWindow;
    std::weak_ptr<UIView> weakView;
    std::weak_ptr<UIGestureRecognizer> weakTap;
    {
        auto window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        auto view = std::make_shared<UIView>(Rect(0, 0, 375, 300));
        auto tap = std::make_shared<UITapGestureRecognizer>();
        view->addGestureRecognizer(tap);
        window->addSubview(view);
        // One finger on the view, one on the bare window; neither is ever lifted.
        window->sendTouches({{0, {100, 100}, UITouchPhase::Began}, {1, {100, 500}, UITouchPhase::Began}});
        weakWindow = window;
        weakView = view;
        weakTap = tap;
    }

    EXPECT_TRUE(weakWindow.expired());
    EXPECT_TRUE(weakView.expired());
    EXPECT_TRUE(weakTap.expired());
}

// The stray touchUp, with no matching down, must also do nothing.
TEST_F(TouchDeliveryTest, NothingHappensWhereNoViewTakesTouches) {
    window->setUserInteractionEnabled(false);
    window->tap({100, 150});
    window->touchUp({100, 150});
    EXPECT_TRUE(area->calls.empty());
}

TEST_F(TouchDeliveryTest, HiddenWindowTakesNoTouches) {
    window->setHidden(true);
    window->tap({100, 150});
    EXPECT_TRUE(area->calls.empty());
}

class TapCountView : public UIView {
public:
    using UIView::UIView;
    // Records the tap count of the first touch at each began.
    void touchesBegan(const UITouchSet& touches, const UIEvent&) override {
        counts.push_back(touches.front()->tapCount());
    }
    std::vector<int> counts;
};

// Taps 0.2 s and 5 points apart still count as one run, giving 2 and then 3. After a 0.5 s pause
// the count starts again at 1, and a tap 45 points away right after that also starts at 1.
TEST_F(TouchDeliveryTest, TapCountGrowsWithQuickNearbyTapsAndStartsOverAfterAPause) {
    auto counter = std::make_shared<TapCountView>(Rect(0, 400, 375, 200));
    window->addSubview(counter);
    window->tap({100, 500});
    clock->advanceBy(0.2);
    window->tap({105, 500});
    window->tap({105, 505});
    clock->advanceBy(0.5);
    window->tap({105, 505});
    window->tap({150, 505});
    EXPECT_EQ(counter->counts, (std::vector<int>{1, 2, 3, 1, 1}));
}

TEST_F(TouchDeliveryTest, LayoutRunsBeforeTheTouchIsHitTested) {
    class LaysOutChild : public UIView {
    public:
        using UIView::UIView;
        std::shared_ptr<TouchLoggingView> child = std::make_shared<TouchLoggingView>();

    protected:
        // The superview check keeps repeated layouts from adding the child twice. The child is
        // then sized to the parent's bounds, (0, 0, 100, 100).
        void layoutSubviews() override {
            if (child->superview() == nullptr) {
                addSubview(child);
            }
            child->setFrame(bounds());
        }
    };
    auto parent = std::make_shared<LaysOutChild>(Rect(0, 400, 100, 100));
    window->addSubview(parent);
    // (50, 450) is (50, 50) in the parent; it can hit the child only if layout added the child
    // before hit testing.
    window->tap({50, 450});
    EXPECT_EQ(parent->child->calls, (std::vector<std::string>{"began", "ended"}));
}

// A new window starts hidden and sized to the main screen. Making a second window key takes the
// key status from the first.
TEST(UIWindow, MakeKeyAndVisibleShowsTheWindowAndMakesItKey) {
    auto first = std::make_shared<UIWindow>();
    auto second = std::make_shared<UIWindow>();
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(first->bounds(), UIScreen::mainScreen().bounds());
    first->makeKeyAndVisible();
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(UIWindow::keyWindow(), first);
    second->makeKeyAndVisible();
    EXPECT_EQ(UIWindow::keyWindow(), second);
    EXPECT_FALSE(first->isKeyWindow());
}

class RootScreen : public UIResponder {
public:
    // Puts its view into the window when it becomes root and takes the view out when it stops
    // being root.
    void didBecomeRootViewController(UIWindow& window) override { window.addSubview(view); }
    void didStopBeingRootViewController(UIWindow&) override { view->removeFromSuperview(); }
    std::shared_ptr<UIView> view = std::make_shared<UIView>();
};

// The window keeps its root alive after the test's own reference is gone. Replacing the root
// releases the first one, whose view is taken out, leaving only the second root's view.
TEST(UIWindow, RootViewControllerIsKeptAndToldWhenItComesAndGoes) {
    auto window = std::make_shared<UIWindow>();
    auto first = std::make_shared<RootScreen>();
    std::weak_ptr<RootScreen> firstWatch = first;
    window->setRootViewController(first);
    first.reset();
    ASSERT_FALSE(firstWatch.expired());
    EXPECT_EQ(firstWatch.lock()->view->window(), window);
    auto second = std::make_shared<RootScreen>();
    window->setRootViewController(second);
    EXPECT_TRUE(firstWatch.expired());
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<UIView>>{second->view}));
}

// With no host setting, the main screen is 375 × 667 points at scale 2.
TEST(UIScreen, DefaultsToAPhoneScreenUntilTheHostSaysOtherwise) {
    auto& screen = UIScreen::mainScreen();
    EXPECT_EQ(screen.bounds(), Rect(0, 0, 375, 667));
    EXPECT_EQ(screen.scale(), 2);
}

}  // namespace
}  // namespace platform

/*
 * Tests the global will-appear hook that UIViewController accepts once. A recording hook appends
 * "Page:" plus the screen's className() to the shared log. Each test then reads the log with
 * takeLog() to see where that entry falls among the screen's own lifecycle entries. The hook's
 * entry appears only when a screen's viewWillAppear reaches the base step, and it names the
 * runtime class through the virtual className().
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/ui/UINavigationController.h"

namespace platform::testing {
namespace {

using Steps = std::vector<std::string>;

// Overrides only className(), so any hook entry for it reads "Page:DerivedScreen" while its
// lifecycle entries stay those of RecordingScreen.
class DerivedScreen : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    std::string_view className() const override { return "DerivedScreen"; }
};

// Does its own will-appear work without passing on to the base step.
class SkippingScreen : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    std::string_view className() const override { return "SkippingScreen"; }
    void viewWillAppear(bool) override { log->push_back(name + " own willAppear"); }
};

class WillAppearHook : public ScreenTest {
protected:
    // Asserts that installation succeeds, so each test relies on no hook being installed when it
    // starts; the lambda captures the log handle rather than the fixture.
    void installRecordingHook() {
        ASSERT_TRUE(UIViewController::installWillAppearHook(
            [log = log](UIViewController& screen) { log->push_back("Page:" + std::string(screen.className())); }));
    }
};

TEST_F(WillAppearHook, SeesTheMostDerivedClassWhenTheBaseStepEnds) {
    installRecordingHook();
    window->setRootViewController(std::make_shared<DerivedScreen>("A", log));

    EXPECT_EQ(takeLog(), (Steps{"A load", "Page:DerivedScreen", "A willAppear", "A didAppear"}));
}

TEST_F(WillAppearHook, DoesNotSeeAScreenThatSkipsTheBaseStep) {
    installRecordingHook();
    window->setRootViewController(std::make_shared<SkippingScreen>("A", log));

    EXPECT_EQ(takeLog(), (Steps{"A load", "A own willAppear", "A didAppear"}));
}

TEST_F(WillAppearHook, SeesEveryAppearanceNotOnlyTheFirst) {
    installRecordingHook();
    const auto navigation = UINavigationController::initWithRootViewController(screen("A"));
    window->setRootViewController(navigation);
    navigation->pushViewController(std::make_shared<DerivedScreen>("B", log), false);
    // Discards the entries from setting the root and pushing B, so only the pop's entries remain.
    takeLog();

    navigation->popViewControllerAnimated(false);

    // A was made by screen("A"), so the hook names its class RecordingScreen, and its entry falls
    // between B's willDisappear and A's willAppear.
    EXPECT_EQ(takeLog(), (Steps{"B willDisappear", "Page:RecordingScreen", "A willAppear", "B didDisappear",
                                "A didAppear"}));
}

TEST_F(WillAppearHook, FirstInstallationHolds) {
    installRecordingHook();
    // The second install returns false and its lambda never runs, which is why the expected log
    // has no "second" entry.
    EXPECT_FALSE(UIViewController::installWillAppearHook([this](UIViewController&) { log->push_back("second"); }));

    window->setRootViewController(screen("A"));

    EXPECT_EQ(takeLog(), (Steps{"A load", "Page:RecordingScreen", "A willAppear", "A didAppear"}));
}

}  // namespace
}  // namespace platform::testing

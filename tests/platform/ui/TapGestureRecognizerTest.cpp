/*
 * Exercises the tap recognizer on the fixture's `area` view by driving touches through the window
 * and reading what the shared action recorder received. TapTest attaches one recognizer, `tap`,
 * with the action "tapped:", before each test. Parameterised suites vary the second tap of a
 * double tap and the cancelsTouchesInView setting. NestedTapTest adds a recognizer on a view
 * inside the area and one on the window, all writing to one log so the order of actions across
 * recognizers can be compared. Area coordinates follow from the expected (52, 51) for a lift at
 * (102, 151): the area's origin sits at (50, 100) in the window.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GestureTestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace platform {
namespace {

using testing::ActionRecorder;
using testing::GestureTest;

class TapTest : public GestureTest {
protected:
    // Base setup runs first; the recognizer is then attached to the area for every test of this
    // fixture and of the fixtures built on it.
    void SetUp() override {
        GestureTest::SetUp();
        area->addGestureRecognizer(tap);
    }

    // With its defaults, a single one-finger tap recognizes it, as the first test shows; tests
    // that need more taps or touches change it themselves.
    std::shared_ptr<UITapGestureRecognizer> tap = std::make_shared<UITapGestureRecognizer>(recorder, "tapped:");
};

// Nothing is sent at touch down; recognition comes with the lift. The location is that of the
// lift: (102, 151) less the area's origin (50, 100) gives (52, 51).
TEST_F(TapTest, SingleTapIsRecognizedAtTheLift) {
    window->touchDown({100, 150});
    EXPECT_TRUE(recorder->states.empty());
    window->touchUp({102, 151});
    EXPECT_EQ(recorder->states, (std::vector<UIGestureRecognizerState>{UIGestureRecognizerState::Recognized}));
    EXPECT_EQ(recorder->senders.front(), tap.get());
    const Point inArea = tap->locationInView(area.get());
    EXPECT_DOUBLE_EQ(inArea.x, 52);
    EXPECT_DOUBLE_EQ(inArea.y, 51);
}

// One second tap of a double tap: the wait after the first tap, where the second one lands, and
// whether recognition is expected. PrintTo makes a failure name the case.
struct SecondTapCase {
    const char* name;
    double delay;
    Point secondTap;
    bool recognized;

    friend void PrintTo(const SecondTapCase& c, std::ostream* out) { *out << c.name; }
};

class DoubleTap : public TapTest, public ::testing::WithParamInterface<SecondTapCase> {};

// The first tap is always at (100, 150). The cases place the limit between 0.29 and 0.31 s of
// delay, and between 9 points along x (passes) and 11 along y (fails).
TEST_P(DoubleTap, NeedsTheSecondTapSoonAndClose) {
    tap->setNumberOfTapsRequired(2);
    window->tap({100, 150});
    clock->advanceBy(GetParam().delay);
    window->tap(GetParam().secondTap);
    EXPECT_EQ(recorder->states.size(), GetParam().recognized ? 1U : 0U);
}

// The last argument names each instance after its case, for example SecondTaps/DoubleTap/tooLate.
INSTANTIATE_TEST_SUITE_P(SecondTaps, DoubleTap,
                         ::testing::Values(SecondTapCase{"atOnce", 0, {100, 150}, true},
                                           SecondTapCase{"justInTime", 0.29, {100, 150}, true},
                                           SecondTapCase{"tooLate", 0.31, {100, 150}, false},
                                           SecondTapCase{"nineAway", 0.1, {109, 150}, true},
                                           SecondTapCase{"elevenAway", 0.1, {100, 161}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second tap comes 1 s after the first, too late to pair, but it is not thrown away: it starts
// a new run that the third tap, 0.1 s later, completes into one recognition.
TEST_F(TapTest, LateSecondTapStartsANewRunThatAThirdTapCompletes) {
    tap->setNumberOfTapsRequired(2);
    window->tap({100, 150});
    clock->advanceBy(1);
    window->tap({100, 150});
    clock->advanceBy(0.1);
    window->tap({100, 150});
    EXPECT_EQ(recorder->states.size(), 1U);
}

// After two of the three taps nothing is reported, so a partial run is never recognized as a
// shorter one.
TEST_F(TapTest, TripleTapIsNotTakenForTwoDoubleTaps) {
    tap->setNumberOfTapsRequired(3);
    window->tap({100, 150});
    window->tap({100, 150});
    EXPECT_TRUE(recorder->states.empty());
    window->tap({100, 150});
    EXPECT_EQ(recorder->states.size(), 1U);
}

// A 15-point move between down and up fails the recognizer. The next whole tap still recognizes,
// so the failure lasts only for that touch sequence.
TEST_F(TapTest, FingerThatWandersFailsTheTap) {
    window->touchDown({100, 150});
    window->touchMove({100, 165});
    window->touchUp({100, 150});
    EXPECT_TRUE(recorder->states.empty());
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::Failed);
    window->tap({100, 150});
    EXPECT_EQ(recorder->states.size(), 1U);
}

// A one-finger tap does not count when two touches are required. With two fingers down, lifting
// one is not enough; recognition comes when the last of them lifts.
TEST_F(TapTest, TwoFingerTapNeedsBothFingers) {
    tap->setNumberOfTouchesRequired(2);
    window->tap({100, 150});
    EXPECT_TRUE(recorder->states.empty());
    window->sendTouches({{0, {100, 150}, UITouchPhase::Began}, {1, {140, 150}, UITouchPhase::Began}});
    window->sendTouches({{0, {100, 150}, UITouchPhase::Ended}});
    EXPECT_TRUE(recorder->states.empty());
    window->sendTouches({{1, {140, 150}, UITouchPhase::Ended}});
    EXPECT_EQ(recorder->states.size(), 1U);
}

// The hook is removed right after the tap, before the checks, so it never outlives `hooked`, which
// it holds by reference. An empty `hooked` alongside one recognition shows that the gesture's
// action does not pass through the control hook.
TEST_F(TapTest, GestureActionDoesNotPassTheControlActionHook) {
    std::vector<std::string> hooked;
    ASSERT_TRUE(UIControl::installActionHook([&](std::string_view selector) { hooked.emplace_back(selector); }));
    window->tap({100, 150});
    UIControl::removeActionHook();
    EXPECT_EQ(recorder->states.size(), 1U);
    EXPECT_TRUE(hooked.empty());
}

TEST_F(TapTest, DisabledRecognizerSeesNothing) {
    tap->setEnabled(false);
    window->tap({100, 150});
    EXPECT_TRUE(recorder->states.empty());
}

// Stands in for the content view of a table cell, which screens recognise by its class name.
class CellContentView : public UIView {
public:
    using UIView::UIView;
    // Only the reported name differs from a plain view; the delegate below tells cells apart by
    // this string.
    std::string_view className() const override { return "UITableViewCellContentView"; }
};

class RefusesCellTouches : public UIGestureRecognizerDelegate {
public:
    // Refuses each touch whose hit view reports the cell content view's class name and lets every
    // other touch through.
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, const UITouch& touch) override {
        return touch.view()->className() != "UITableViewCellContentView";
    }
};

// (60, 110) is (10, 10) in the area, inside the cell, so the touch is refused and nothing is
// recognized. (150, 250) is (100, 150) in the area, outside the cell, and it recognizes.
TEST_F(TapTest, DelegateMayRefuseATouchByTheViewItLandedOn) {
    auto cell = std::make_shared<CellContentView>(Rect(0, 0, 50, 50));
    area->addSubview(cell);
    auto delegate = std::make_shared<RefusesCellTouches>();
    tap->setDelegate(delegate);
    window->tap({60, 110});
    EXPECT_TRUE(recorder->states.empty());
    window->tap({150, 250});
    EXPECT_EQ(recorder->states.size(), 1U);
}

class RefusesToBegin : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
};

// A tap that would otherwise recognize is refused by the delegate; the recognizer ends Failed and
// sends no action.
TEST_F(TapTest, DelegateRefusingToBeginFailsTheRecognizer) {
    auto delegate = std::make_shared<RefusesToBegin>();
    tap->setDelegate(delegate);
    window->tap({100, 150});
    EXPECT_TRUE(recorder->states.empty());
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::Failed);
}

// (60, 110) lands in the plain subview at (10, 10) of the area; the recognizer on the area still
// sees it.
TEST_F(TapTest, RecognizerSeesTouchesThatLandInSubviewsOfItsView) {
    area->addSubview(std::make_shared<UIView>(Rect(0, 0, 50, 50)));
    window->tap({60, 110});
    EXPECT_EQ(recorder->states.size(), 1U);
}

// `inner` (0, 0, 50, 50) inside the area, with a tap recognizer of its own; the window has one too.
class NestedTapTest : public TapTest {
protected:
    // The window gets a recognizer too, so each tap on `inner` has three recognizers along the
    // views it passes through.
    void SetUp() override {
        TapTest::SetUp();
        area->addSubview(inner);
        inner->addGestureRecognizer(innerTap);
        window->addGestureRecognizer(windowTap);
    }

    std::shared_ptr<UIView> inner = std::make_shared<UIView>(Rect(0, 0, 50, 50));
    // Both extra recorders write into the fixture recorder's log, so one vector shows the order of
    // every action.
    std::shared_ptr<ActionRecorder> innerRecorder = std::make_shared<ActionRecorder>(recorder->log);
    std::shared_ptr<UITapGestureRecognizer> innerTap =
        std::make_shared<UITapGestureRecognizer>(innerRecorder, "innerTapped:");
    std::shared_ptr<ActionRecorder> windowRecorder = std::make_shared<ActionRecorder>(recorder->log);
    std::shared_ptr<UITapGestureRecognizer> windowTap =
        std::make_shared<UITapGestureRecognizer>(windowRecorder, "windowTapped:");
};

// (60, 110) hits `inner`; its recognizer wins, and the area's and window's recognizers fail. A tap
// at (150, 250) misses `inner`, so the area's recognizer wins and the window's, being further out,
// sends nothing.
TEST_F(NestedTapTest, InnermostRecognizedTapFailsTheTapsAroundIt) {
    window->tap({60, 110});
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"innerTapped:"}));
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::Failed);
    EXPECT_EQ(windowTap->state(), UIGestureRecognizerState::Failed);
    window->tap({150, 250});
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"innerTapped:", "tapped:"}));
}

// With the window recognizer gone, the area's single tap recognizes at the first tap without
// waiting for the inner double tap. That double tap still completes at the second tap, giving
// "tapped:" then "innerTapped:".
TEST_F(NestedTapTest, TapAroundAnInnerDoubleTapRecognizesAtTheFirstTapAndLeavesTheDoubleTapAlone) {
    innerTap->setNumberOfTapsRequired(2);
    window->removeGestureRecognizer(windowTap);
    window->tap({60, 110});
    window->tap({60, 110});
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"tapped:", "innerTapped:"}));
}

// Two recognizers on `inner` both send their action for one tap, in the order they were added;
// neither fails the other.
TEST_F(NestedTapTest, RecognizersOfOneViewDoNotExcludeEachOther) {
    auto secondRecorder = std::make_shared<ActionRecorder>(recorder->log);
    inner->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(secondRecorder, "alsoTapped:"));
    window->tap({60, 110});
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"innerTapped:", "alsoTapped:"}));
}

// (100, 125) is (50, 25) in the area, inside the button at (10, 10, 80, 40). Only the button's
// action is logged, so the area's single tap leaves the tap to the control.
TEST_F(TapTest, SingleTapAroundAButtonLeavesTheButtonItsTap) {
    auto button = std::make_shared<UIButton>(Rect(10, 10, 80, 40));
    area->addSubview(button);
    auto buttonRecorder = std::make_shared<ActionRecorder>(recorder->log);
    button->addTarget(buttonRecorder, "pressed:", UIControlEvents::TouchUpInside);
    window->tap({100, 125});
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"pressed:"}));
}

// Two taps on the same button still recognize the area's double tap.
TEST_F(TapTest, DoubleTapAroundAButtonStillRecognizes) {
    tap->setNumberOfTapsRequired(2);
    auto button = std::make_shared<UIButton>(Rect(10, 10, 80, 40));
    area->addSubview(button);
    window->tap({100, 125});
    window->tap({100, 125});
    EXPECT_EQ(recorder->states.size(), 1U);
}

// The cancelsTouchesInView setting, and the touch calls the area itself should receive under it.
struct CancelCase {
    const char* name;
    bool cancelsTouchesInView;
    std::vector<std::string> expectedViewCalls;

    friend void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }
};

class TapTouchesInView : public TapTest, public ::testing::WithParamInterface<CancelCase> {};

// Recognition happens either way; the setting only decides whether the area's own touch ends as
// "cancelled" or "ended".
TEST_P(TapTouchesInView, AreCancelledOnRecognitionUnlessTheRecognizerLeavesThem) {
    tap->setCancelsTouchesInView(GetParam().cancelsTouchesInView);
    window->tap({100, 150});
    EXPECT_EQ(area->calls, GetParam().expectedViewCalls);
    EXPECT_EQ(recorder->states.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Settings, TapTouchesInView,
                         ::testing::Values(CancelCase{"cancelled", true, {"began", "cancelled"}},
                                           CancelCase{"leftAlone", false, {"began", "ended"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform

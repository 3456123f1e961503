/*
 * Tests UIControl's target-action dispatch through UIButton, the button's state-dependent title,
 * colour and images, and selector dispatch through ActionTable. ButtonTest puts one button in the
 * window and registers a single ActionRecorder for three touch events. The recorder and the
 * optional action hook write into the same shared log, so a test reads the exact order of hook
 * calls and target calls from one vector. The action hook is installed through a static call and
 * so belongs to the class, not to one button, which is why every ButtonTest removes it in
 * TearDown. Content and ActionTable tests build their own controls without a window.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISlider.h"

namespace platform {
namespace {

using testing::ActionRecorder;
using testing::WindowTest;

// A button (100, 100, 100, 50) in the window, wired to a recorder for down, up inside and up
// outside, with an action hook that writes into the same log.
class ButtonTest : public WindowTest {
protected:
    // WindowTest::SetUp runs first because the button is added to the window it sets up; the
    // targets are registered after that.
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(button);
        button->addTarget(recorder, "down:", UIControlEvents::TouchDown);
        button->addTarget(recorder, "upInside:", UIControlEvents::TouchUpInside);
        button->addTarget(recorder, "upOutside:", UIControlEvents::TouchUpOutside);
    }
    void TearDown() override {
        // The hook outlives any one button. OnlyTheFirstActionHookHolds shows that a second
        // install is refused, so a hook left behind would make the next test's installLoggingHook
        // assertion fail.
        UIControl::removeActionHook();
        WindowTest::TearDown();
    }
    // The init-capture copies the shared_ptr, so the hook writes into this fixture's log for as
    // long as the hook is installed. An ASSERT failure here leaves only this helper, not the
    // calling test.
    void installLoggingHook() {
        ASSERT_TRUE(UIControl::installActionHook(
            [log = log](std::string_view selector) { log->push_back("hook:" + std::string(selector)); }));
    }

    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<ActionRecorder> recorder = std::make_shared<ActionRecorder>(log);
    // The frame covers x 100 to 200 and y 100 to 150, so (150, 125) is its centre.
    std::shared_ptr<UIButton> button = std::make_shared<UIButton>(Rect(100, 100, 100, 50));
};

// A point where the finger is lifted after a touch-down at the button's centre, and the log that
// point should produce.
struct LiftCase {
    const char* name;
    Point lift;
    std::vector<std::string> expected;

    // gtest calls this to print a parameter, so a failure names the case instead of dumping its
    // bytes.
    friend void PrintTo(const LiftCase& c, std::ostream* out) { *out << c.name; }
};

class ButtonLift : public ButtonTest, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(ButtonLift, SendsTouchUpInsideOrOutsideByWhereTheFingerLeaves) {
    window->touchDown({150, 125});
    // The move comes before the lift, so the button has already seen the finger at the lift point
    // when touchUp arrives.
    window->touchMove(GetParam().lift);
    window->touchUp(GetParam().lift);
    EXPECT_EQ(*log, GetParam().expected);
    EXPECT_FALSE(button->isHighlighted());
}

// The frame's right edge is x = 100 + 100 = 200. Per these cases, (199, 149) still counts as
// inside, while (200, 125) on the edge itself counts as outside. The last lambda turns each case's
// name into its test name.
INSTANTIATE_TEST_SUITE_P(Lifts, ButtonLift,
                         ::testing::Values(LiftCase{"inside", {150, 125}, {"down:", "upInside:"}},
                                           LiftCase{"nearTheEdge", {199, 149}, {"down:", "upInside:"}},
                                           LiftCase{"justPastTheEdge", {200, 125}, {"down:", "upOutside:"}},
                                           LiftCase{"farAway", {300, 400}, {"down:", "upOutside:"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, HighlightFollowsTheFingerInAndOut) {
    window->touchDown({150, 125});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->state(), UIControlState::Highlighted);
    // (300, 300) lies outside the frame, so the highlight drops while the touch goes on. Coming
    // back to (110, 110) restores it.
    window->touchMove({300, 300});
    EXPECT_FALSE(button->isHighlighted());
    window->touchMove({110, 110});
    EXPECT_TRUE(button->isHighlighted());
    window->touchUp({110, 110});
    EXPECT_FALSE(button->isHighlighted());
}

// The touch begins at (10, 10), outside the button, so the button never starts tracking it.
// Sliding in and lifting over the centre then sends nothing, not even TouchDown.
TEST_F(ButtonTest, TouchThatLandsElsewhereAndSlidesInDoesNothing) {
    window->touchDown({10, 10});
    window->touchMove({150, 125});
    window->touchUp({150, 125});
    EXPECT_TRUE(log->empty());
}

// For each event, the hook receives the selector before the target's action runs, giving hook:X
// followed by X.
TEST_F(ButtonTest, ActionHookSeesTheSelectorBeforeTheTargetRuns) {
    installLoggingHook();
    window->tap({150, 125});
    EXPECT_EQ(*log, (std::vector<std::string>{"hook:down:", "down:", "hook:upInside:", "upInside:"}));
}

// upInside: was registered in SetUp before alsoUp:. Actions for one event go out in the order they
// were registered, and the hook runs once before each of them.
TEST_F(ButtonTest, TwoActionsForOneEventPassTheHookTwiceInOrder) {
    auto second = std::make_shared<ActionRecorder>(log);
    button->addTarget(second, "alsoUp:", UIControlEvents::TouchUpInside);
    installLoggingHook();
    button->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    EXPECT_EQ(*log, (std::vector<std::string>{"hook:upInside:", "upInside:", "hook:alsoUp:", "alsoUp:"}));
}

TEST_F(ButtonTest, OnlyTheFirstActionHookHolds) {
    installLoggingHook();
    bool secondHookRan = false;
    // The refused install returns false and leaves the first hook in place, as the log's first
    // entry shows.
    EXPECT_FALSE(UIControl::installActionHook([&](std::string_view) { secondHookRan = true; }));
    button->sendActionsForControlEvents(UIControlEvents::TouchDown);
    EXPECT_FALSE(secondHookRan);
    EXPECT_EQ(log->front(), "hook:down:");
}

// Only TouchUpInside has a target on this button, so sendAction runs once, for pressed:. It runs
// once per registered target-action pair, not once per touch event.
TEST_F(ButtonTest, ActionsGoThroughTheOneOverridableSendStep) {
    class CountingButton : public UIButton {
    public:
        using UIButton::UIButton;
        std::vector<std::string> sent;
        void sendAction(std::string_view selector, const std::shared_ptr<ActionTarget>& target,
                        const UIEvent* event) override {
            sent.emplace_back(selector);
            // Forwarding to the base class is what still delivers the action, so the recorder logs
            // pressed: too.
            UIButton::sendAction(selector, target, event);
        }
    };
    // The frame (0, 300, 100, 50) does not overlap the fixture's button, so a tap at its centre
    // (50, 325) reaches only this button.
    auto counting = std::make_shared<CountingButton>(Rect(0, 300, 100, 50));
    window->addSubview(counting);
    counting->addTarget(recorder, "pressed:", UIControlEvents::TouchUpInside);
    window->tap({50, 325});
    EXPECT_EQ(counting->sent, (std::vector<std::string>{"pressed:"}));
    EXPECT_EQ(*log, (std::vector<std::string>{"pressed:"}));
}

TEST_F(ButtonTest, DisabledButtonSendsNothingAndStaysUnhighlighted) {
    // While disabled, the button neither highlights nor sends actions, and its state reads
    // Disabled rather than Normal.
    button->setEnabled(false);
    window->touchDown({150, 125});
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp({150, 125});
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(button->state(), UIControlState::Disabled);
}

TEST_F(ButtonTest, ReleasedTargetReceivesNothing) {
    auto shortLived = std::make_shared<ActionRecorder>(log);
    button->addTarget(shortLived, "gone:", UIControlEvents::TouchUpInside);
    // The only owner is dropped here, so the button's reference to this target can no longer reach
    // it. The tap then logs only the fixture recorder's actions.
    shortLived.reset();
    window->tap({150, 125});
    EXPECT_EQ(*log, (std::vector<std::string>{"down:", "upInside:"}));
    // The count is 1: the fixture's recorder, registered for three events, counts once, and the
    // released target is not counted.
    EXPECT_EQ(button->allTargets().size(), 1U);
}

TEST_F(ButtonTest, TargetsCanBeListedMergedAndRemoved) {
    // Registering down: for a second event makes the AllEvents query below list it only once,
    // merged with upInside: and upOutside:.
    button->addTarget(recorder, "down:", UIControlEvents::ValueChanged);
    EXPECT_EQ(button->actionsForTarget(recorder.get(), UIControlEvents::ValueChanged),
              (std::vector<std::string>{"down:"}));
    EXPECT_EQ(button->actionsForTarget(recorder.get(), UIControlEvents::AllEvents),
              (std::vector<std::string>{"down:", "upInside:", "upOutside:"}));
    // This removes down: only for TouchDown, so the ValueChanged pairing keeps it in the list.
    button->removeTarget(recorder.get(), "down:", UIControlEvents::TouchDown);
    // With an empty selector, this call still drops upOutside:, the one action registered for
    // TouchUpOutside.
    button->removeTarget(recorder.get(), "", UIControlEvents::TouchUpOutside);
    EXPECT_EQ(button->actionsForTarget(recorder.get(), UIControlEvents::AllEvents),
              (std::vector<std::string>{"down:", "upInside:"}));
    // After the removals, TouchDown no longer triggers down:, so the tap logs only upInside:.
    window->tap({150, 125});
    EXPECT_EQ(*log, (std::vector<std::string>{"upInside:"}));
}

struct StateCase {
    const char* name;
    std::function<void(UIButton&)> enterState;
    const char* expectedTitle;
    int expectedImageWidth;

    friend void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }
};

class ButtonStateContent : public ::testing::TestWithParam<StateCase> {};

// Titles exist for Normal, Highlighted and Selected, and background images for Normal (width 10)
// and Disabled (width 20). A state with no value of its own falls back to Normal's. For example, a
// disabled button shows the title normal but the 20-wide image.
TEST_P(ButtonStateContent, UsesTheStatesOwnValueElseTheNormalOne) {
    auto button = std::make_shared<UIButton>(Rect(0, 0, 100, 50));
    button->setTitle("normal", UIControlState::Normal);
    button->setTitle("pressed", UIControlState::Highlighted);
    button->setTitle("chosen", UIControlState::Selected);
    button->setBackgroundImage(testing::imageOfSize(10, 10), UIControlState::Normal);
    button->setBackgroundImage(testing::imageOfSize(20, 10), UIControlState::Disabled);
    GetParam().enterState(*button);
    EXPECT_EQ(button->currentTitle(), GetParam().expectedTitle);
    // The title label's text must match currentTitle, so changing state also updates what the
    // label shows.
    EXPECT_EQ(button->titleLabel()->text(), GetParam().expectedTitle);
    ASSERT_NE(button->currentBackgroundImage(), nullptr);
    EXPECT_EQ(button->currentBackgroundImage()->size().width, GetParam().expectedImageWidth);
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonStateContent,
    ::testing::Values(StateCase{"normal", [](UIButton&) {}, "normal", 10},
                      StateCase{"highlighted", [](UIButton& b) { b.setHighlighted(true); }, "pressed", 10},
                      StateCase{"selected", [](UIButton& b) { b.setSelected(true); }, "chosen", 10},
                      StateCase{"disabled", [](UIButton& b) { b.setEnabled(false); }, "normal", 20},
                      // No title of its own for Selected | Highlighted: the Normal one.
                      StateCase{"selectedAndHighlighted",
                                [](UIButton& b) {
                                    b.setSelected(true);
                                    b.setHighlighted(true);
                                },
                                "normal", 10}),
    [](const auto& info) { return std::string(info.param.name); });

// With no colour set, the title colour comes from the button type: white for Custom, rgb(0,
// 122/255, 1) for System.
TEST(ButtonContent, TitleColourFallsBackToTheButtonTypesOwn) {
    auto custom = std::make_shared<UIButton>(UIButtonType::Custom);
    auto system = std::make_shared<UIButton>(UIButtonType::System);
    EXPECT_EQ(custom->currentTitleColor(), UIColor::white());
    EXPECT_EQ(system->currentTitleColor(), UIColor::rgb(0, 122.0 / 255, 1));
    custom->setTitleColor(UIColor::gray(), UIControlState::Normal);
    custom->setTitle("首页", UIControlState::Normal);
    // No colour is set for Highlighted, so the label falls back to the Normal colour, gray, rather
    // than the type's default.
    custom->setHighlighted(true);
    EXPECT_EQ(custom->titleLabel()->textColor(), UIColor::gray());
}

// A 30 x 100 image in a 70 x 46 button keeps its width of 30, and its height is cut to the bounds'
// 46. It is centred as x = (70 - 30) / 2 = 20 and y = (46 - 46) / 2 = 0.
TEST(ButtonContent, ImageViewShowsTheCurrentImageCentredAndNoLargerThanTheBounds) {
    auto button = std::make_shared<UIButton>(Rect(0, 0, 70, 46));
    button->setImage(testing::imageOfSize(30, 100), UIControlState::Normal);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->image(), button->currentImage());
    EXPECT_EQ(button->imageView()->frame(), Rect(20, 0, 30, 46));
}

// The image and title are set after the label is added, yet the views that show them are placed
// below it, so the added label stays last and drawn on top.
TEST(ButtonContent, OwnSubviewsStayBelowTheOnesAddedLater) {
    auto button = std::make_shared<UIButton>(Rect(0, 0, 70, 46));
    auto countdown = std::make_shared<UILabel>(Rect(45, 0, 10, 46));
    button->addSubview(countdown);
    button->setImage(testing::imageOfSize(30, 30), UIControlState::Normal);
    button->setTitle("3", UIControlState::Normal);
    ASSERT_EQ(button->subviews().size(), 3U);
    EXPECT_EQ(button->subviews().back(), countdown);
}

// Maps selectors to member functions with three signatures: no argument, any NSObject sender, or a
// UISlider sender. The table is a function-local static, so it is built once and shared by every
// ScreenLike.
class ScreenLike : public ActionTarget {
public:
    std::vector<std::string> calls;
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override {
        static const ActionTable<ScreenLike> actions{{"plain", &ScreenLike::plain},
                                                     {"anySender:", &ScreenLike::anySender},
                                                     {"sliderMoved:", &ScreenLike::sliderMoved}};
        return actions.perform(*this, selector, sender, event);
    }
    void plain() { calls.push_back("plain"); }
    void anySender(NSObject& sender) { calls.push_back(std::string(sender.className())); }
    void sliderMoved(UISlider& slider) { calls.push_back("slider " + std::to_string(slider.value())); }
};

TEST(ActionTable, DispatchesBySelectorAndDeliversOnlyTheExpectedSenderClass) {
    ScreenLike screen;
    auto button = std::make_shared<UIButton>();
    auto slider = std::make_shared<UISlider>();
    EXPECT_TRUE(screen.performAction("plain", *button, nullptr));
    EXPECT_TRUE(screen.performAction("anySender:", *button, nullptr));
    EXPECT_TRUE(screen.performAction("sliderMoved:", *slider, nullptr));
    // The selector is known, but its function expects a UISlider and the sender is a UIButton. The
    // call returns false and nothing is recorded.
    EXPECT_FALSE(screen.performAction("sliderMoved:", *button, nullptr));
    EXPECT_FALSE(screen.performAction("unknown:", *button, nullptr));
    // The slider's value is 0, which std::to_string prints with six decimals.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"plain", "UIButton", "slider 0.000000"}));
}

}  // namespace
}  // namespace platform

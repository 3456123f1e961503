/*
 * Tests three UIControl subclasses through real touches in a window. These are the slider's value
 * tracking and clamping, the switch's fixed size and tap toggling, and the page control's one-step
 * paging. Each fixture registers an ActionRecorder for the events under test. Its log records the
 * action selectors in the order they arrive, and its senders record which control sent them.
 * Values set from code are checked to send no actions.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"

namespace platform {
namespace {

using testing::ActionRecorder;
using testing::WindowTest;

// A slider (20, 100, 330, 40) in the window: its track is 300 points long, so the thumb's centre
// runs from x = 35 (value 0) to x = 335 (value 1) in the window.
class SliderTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(slider);
        slider->addTarget(recorder, "changed:", UIControlEvents::ValueChanged);
        slider->addTarget(recorder, "upInside:", UIControlEvents::TouchUpInside);
        slider->addTarget(recorder, "upOutside:", UIControlEvents::TouchUpOutside);
    }

    std::shared_ptr<ActionRecorder> recorder = std::make_shared<ActionRecorder>();
    std::shared_ptr<UISlider> slider = std::make_shared<UISlider>(Rect(20, 100, 330, 40));
};

struct DragCase {
    const char* name;
    double startValue;
    double dragBy;
    double expectedValue;

    friend void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }
};

class SliderDrag : public SliderTest, public ::testing::WithParamInterface<DragCase> {};

// The thumb's rect is converted to window coordinates (nullptr as the target view) so the pan
// starts exactly on the thumb. The extra 5 points of vertical drift do not change the value.
TEST_P(SliderDrag, MovesTheValueWithTheFingerAlongTheTrack) {
    slider->setValue(GetParam().startValue);
    const Rect thumb = slider->convertRectToView(slider->thumbRect(), nullptr);
    const Point start{thumb.midX(), thumb.midY()};
    window->pan(start, {start.x + GetParam().dragBy, start.y + 5}, 4);
    EXPECT_NEAR(slider->value(), GetParam().expectedValue, 1e-9);
}

// One point of drag is 1/300 of the range. quarterRight gives 75/300 = 0.25 and tenthLeft gives
// 0.5 - 30/300 = 0.4. pastTheEnd (0.9 + 200/300) and pastTheStart (0.1 - 200/300) are clamped to 1
// and 0.
INSTANTIATE_TEST_SUITE_P(Drags, SliderDrag,
                         ::testing::Values(DragCase{"quarterRight", 0, 75, 0.25}, DragCase{"tenthLeft", 0.5, -30, 0.4},
                                           DragCase{"pastTheEnd", 0.9, 200, 1}, DragCase{"pastTheStart", 0.1, -200, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SliderTest, ContinuousDragSendsValueChangedAtEveryStepThenTheLift) {
    // (35, 120) is the thumb's centre at value 0. The pan's 3 steps each send changed:, and the
    // lift at (95, 120) is still inside the slider, so upInside: follows.
    window->pan({35, 120}, {95, 120}, 3);
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"changed:", "changed:", "changed:", "upInside:"}));
    EXPECT_EQ(recorder->senders.front(), slider.get());
}

TEST_F(SliderTest, NonContinuousDragSendsOneValueChangedAtTheLift) {
    slider->setContinuous(false);
    // The lift is at y = 300, below the slider's 100 to 140 band, so it is upOutside:. The value
    // still follows x: 60 / 300 = 0.2. The single changed: comes at the lift, before upOutside:.
    window->pan({35, 120}, {95, 300}, 3);
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"changed:", "upOutside:"}));
    EXPECT_NEAR(slider->value(), 0.2, 1e-9);
}

TEST_F(SliderTest, TouchBesideTheThumbIsIgnored) {
    // At value 0 the thumb is centred at x = 35, so a touch starting at x = 200 misses it. The
    // drag moves nothing and sends nothing.
    window->pan({200, 120}, {300, 120}, 3);
    EXPECT_TRUE(recorder->log->empty());
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, ValueSetByTheProgramIsClampedAndSendsNothing) {
    slider->setValue(1.7, true);
    EXPECT_EQ(slider->value(), 1);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 0);
    // Raising the minimum above the current value pulls the value up to 0.5, again without sending
    // ValueChanged.
    slider->setMinimumValue(0.5);
    EXPECT_EQ(slider->value(), 0.5);
    EXPECT_TRUE(recorder->log->empty());
}

class SwitchTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(toggle);
        toggle->addTarget(recorder, "switchAction:", UIControlEvents::ValueChanged);
        toggle->addTarget(recorder, "upInside:", UIControlEvents::TouchUpInside);
    }

    std::shared_ptr<ActionRecorder> recorder = std::make_shared<ActionRecorder>();
    // A zero-size frame is given on purpose; the switch replaces it with its own size.
    std::shared_ptr<UISwitch> toggle = std::make_shared<UISwitch>(Rect(100, 100, 0, 0));
};

TEST_F(SwitchTest, KeepsItsOwnSizeWhateverFrameItIsGiven) {
    EXPECT_EQ(toggle->frame(), Rect(100, 100, 51, 31));
    // Only the origin of a new frame is kept; the size stays 51 x 31.
    toggle->setFrame(Rect(10, 10, 200, 200));
    EXPECT_EQ(toggle->frame(), Rect(10, 10, 51, 31));
}

TEST_F(SwitchTest, TapFlipsItAndSendsValueChangedBeforeTouchUpInside) {
    // (120, 115) is inside the switch's 100–151 by 100–131 frame. Each tap flips the state, and
    // ValueChanged reaches the target before TouchUpInside.
    window->tap({120, 115});
    EXPECT_TRUE(toggle->isOn());
    window->tap({120, 115});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"switchAction:", "upInside:", "switchAction:", "upInside:"}));
}

TEST_F(SwitchTest, LiftOutsideLeavesItAsItWas) {
    window->touchDown({120, 115});
    // No upOutside: target is registered, so the empty log shows only that neither ValueChanged
    // nor TouchUpInside was sent.
    window->touchUp({300, 300});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(recorder->log->empty());
}

TEST_F(SwitchTest, SetByTheProgramSendsNothing) {
    toggle->setOn(true, true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(recorder->log->empty());
}

using PageControlTest = WindowTest;

// Taps right of the centre (x = 187.5) move forward one page, and taps left of it move back one.
// The third right tap finds page 2 already last, so it neither wraps nor sends an action, and the
// log holds 2 + 1 = 3 entries. Cutting the page count to 1 pulls currentPage back to 0.
TEST_F(PageControlTest, TapMovesOnePageTowardsTheTappedSide) {
    auto pages = std::make_shared<UIPageControl>(Rect(0, 600, 375, 30));
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    auto recorder = std::make_shared<ActionRecorder>();
    pages->addTarget(recorder, "pageChanged:", UIControlEvents::ValueChanged);
    window->tap({300, 615});
    window->tap({300, 615});
    window->tap({300, 615});
    EXPECT_EQ(pages->currentPage(), 2);
    window->tap({50, 615});
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(recorder->log->size(), 3U);
    pages->setNumberOfPages(1);
    EXPECT_EQ(pages->currentPage(), 0);
}

}  // namespace
}  // namespace platform

/*
 * Tests for ProgressOverlay, a busy overlay with a spinner, an optional label and a centred box.
 * While shown, it covers its view and takes every touch there. The fixture fills the window with
 * screenView, which holds a recorded button under the tap point; HideLog counts hudWasHidden
 * calls. The tests build overlays with the host-view constructor, with showHUDAddedTo, and from a
 * bare frame added by hand. They check showing, animated and instant hiding, and the lookups
 * HUDForView and hideHUDForView, with fades run by advancing RunLoop::main() by kFadeDuration.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIButton.h"

namespace platform {
namespace {

using testing::ActionRecorder;
using testing::WindowTest;

class HideLog : public ProgressOverlayDelegate {
public:
    void hudWasHidden(ProgressOverlay&) override { ++hidden; }
    int hidden = 0;
};

// A screen's view filling the window with a button on it that records its taps.
class ProgressOverlayTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(screenView);
        screenView->addSubview(button);
        button->addTarget(recorder, "nextBtnPressed:", UIControlEvents::TouchUpInside);
    }
    void TearDown() override {
        RunLoop::main().reset();
        WindowTest::TearDown();
    }

    // (160, 320) lies inside the button, which spans x 100 to 220 and y 300 to 340.
    void tapButton() { window->tap({160, 320}); }

    std::shared_ptr<UIView> screenView = std::make_shared<UIView>(Rect(0, 0, 375, 667));
    std::shared_ptr<UIButton> button = std::make_shared<UIButton>(Rect(100, 300, 120, 40));
    std::shared_ptr<ActionRecorder> recorder = std::make_shared<ActionRecorder>();
    std::shared_ptr<HideLog> hideLog = std::make_shared<HideLog>();
};

TEST_F(ProgressOverlayTest, ShownOverlayCoversTheWholeViewAboveEveryControl) {
    const auto overlay = std::make_shared<ProgressOverlay>(screenView);
    screenView->addSubview(std::make_shared<UIButton>(Rect(0, 0, 40, 40)));
    overlay->show(true);
    // Showing puts the overlay above the button added after it was made.
    EXPECT_EQ(screenView->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), screenView->bounds());
    EXPECT_TRUE(overlay->isShown());
    EXPECT_TRUE(overlay->activityIndicator()->isAnimating());
    EXPECT_EQ(ProgressOverlay::HUDForView(*screenView), overlay);
}

TEST_F(ProgressOverlayTest, ControlsUnderAShownOverlayGetNoTouches) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, true);
    tapButton();
    window->pan({160, 320}, {300, 500});
    EXPECT_TRUE(recorder->log->empty());
    // Neither the tap nor the pan reaches the button, and hit testing at the button's point lands
    // inside the overlay.
    EXPECT_EQ(window->hitTest({160, 320}, nullptr)->isDescendantOfView(overlay.get()), true);
}

TEST_F(ProgressOverlayTest, AnimatedHideLeavesTheViewAfterTheFadeAndTellsTheDelegate) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, true);
    overlay->setDelegate(hideLog);
    overlay->hide(true);
    EXPECT_FALSE(overlay->isShown());
    // Hiding clears isShown and sets alpha to 0 at once. The overlay stays in screenView, and the
    // delegate is not told, until the fade ends.
    EXPECT_EQ(overlay->alpha(), 0);
    EXPECT_EQ(overlay->superview(), screenView);
    EXPECT_EQ(hideLog->hidden, 0);
    RunLoop::main().advance(ProgressOverlay::kFadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);
    // After kFadeDuration the overlay is removed and the delegate is told once.
    EXPECT_EQ(hideLog->hidden, 1);
    tapButton();
    EXPECT_EQ(*recorder->log, (std::vector<std::string>{"nextBtnPressed:"}));
}

TEST_F(ProgressOverlayTest, AnimatedShowFadesInForTheRenderer) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, true);
    EXPECT_EQ(overlay->alpha(), 1);
    const CAAnimation* fade = overlay->layer().animationForKey("opacity");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fromValue, AnimationValue(0.0));
    // The fade runs from 0 to the model alpha of 1 over kFadeDuration.
    EXPECT_EQ(fade->duration, ProgressOverlay::kFadeDuration);
}

TEST_F(ProgressOverlayTest, HideWithoutAnimationLeavesAtOnce) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, false);
    overlay->setDelegate(hideLog);
    overlay->hide(false);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(hideLog->hidden, 1);
}

TEST_F(ProgressOverlayTest, HidingStopsTakingTouchesAtOnce) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, true);
    overlay->hide(true);
    tapButton();
    // Touches pass through as soon as the hide starts, even though the overlay is still attached.
    EXPECT_EQ(recorder->log->size(), 1U);
}

TEST_F(ProgressOverlayTest, ShowingAgainDuringTheFadeKeepsItShown) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, true);
    overlay->setDelegate(hideLog);
    overlay->hide(true);
    overlay->show(true);
    RunLoop::main().advance(1);
    EXPECT_EQ(overlay->superview(), screenView);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(overlay->alpha(), 1);
    // Showing during the fade cancels the removal, so the delegate is never told.
    EXPECT_EQ(hideLog->hidden, 0);
}

// The screens make their overlay once, add it hidden, and show and hide it many times.
TEST_F(ProgressOverlayTest, OverlayAddedHiddenComesBackOnTopAfterEachHide) {
    // Built from a frame alone, then added by hand and hidden: it stays in screenView but lets
    // taps through.
    const auto overlay = std::make_shared<ProgressOverlay>(screenView->bounds());
    overlay->setLabelText("正在加载中...");
    screenView->addSubview(overlay);
    overlay->hide(true);
    tapButton();
    EXPECT_EQ(recorder->log->size(), 1U);
    EXPECT_EQ(overlay->superview(), screenView);

    overlay->show(true);
    overlay->hide(false);
    screenView->addSubview(std::make_shared<UIButton>(Rect(0, 0, 40, 40)));
    overlay->show(true);
    // Showing again must raise the overlay above the button added while it was hidden.
    EXPECT_EQ(screenView->subviews().back(), overlay);
    tapButton();
    EXPECT_EQ(recorder->log->size(), 1U);
    // Label text set before the overlay was added survives every hide and show.
    EXPECT_EQ(overlay->labelText(), "正在加载中...");
}

TEST_F(ProgressOverlayTest, HideForViewHidesTheTopMostShownOverlay) {
    const auto first = ProgressOverlay::showHUDAddedTo(screenView, false);
    const auto second = ProgressOverlay::showHUDAddedTo(screenView, false);
    // Each call hides the topmost shown overlay, here the second one, and returns true.
    EXPECT_TRUE(ProgressOverlay::hideHUDForView(screenView, false));
    EXPECT_FALSE(second->isShown());
    EXPECT_TRUE(first->isShown());
    EXPECT_TRUE(ProgressOverlay::hideHUDForView(screenView, false));
    // It returns false once no overlay in the view is shown.
    EXPECT_FALSE(ProgressOverlay::hideHUDForView(screenView, false));
}

TEST_F(ProgressOverlayTest, TextSitsUnderTheSpinnerInTheCentredBox) {
    const auto overlay = ProgressOverlay::showHUDAddedTo(screenView, false);
    overlay->setLabelText("处理中，请稍后！");
    overlay->layoutIfNeeded();
    const Rect box = overlay->bezelView()->frame();
    EXPECT_DOUBLE_EQ(box.midX(), 375.0 / 2);
    // The box is centred in the 375x667 view, at (187.5, 333.5).
    EXPECT_DOUBLE_EQ(box.midY(), 667.0 / 2);
    EXPECT_EQ(overlay->bezelView()->superview(), overlay);
    // The label sits below the spinner inside the box.
    EXPECT_GT(overlay->label()->frame().minY(), overlay->activityIndicator()->frame().maxY());
    EXPECT_EQ(overlay->label()->text(), "处理中，请稍后！");
    EXPECT_FALSE(overlay->label()->isHidden());
}

}  // namespace
}  // namespace platform

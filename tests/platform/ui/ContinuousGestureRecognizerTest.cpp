/*
 * Drives pan, pinch and rotation recognizers with scripted touches on the fixture's window and
 * checks the states, values and side effects each reports. Each fixture attaches one recognizer to
 * the touch-logging area and targets the shared recorder, which logs the recognizer's state at
 * every action and can run onAction to act as a screen would, for example reading the translation,
 * scale or rotation and setting it back to its starting value. The window helpers move fingers in
 * a given number of steps, and the clock is advanced by hand where timing matters.
 */
#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GestureTestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"

namespace platform {
namespace {

using testing::ActionRecorder;
using testing::GestureRecorder;
using testing::GestureTest;
using State = UIGestureRecognizerState;

constexpr double kPi = std::numbers::pi;

// Counts how often a state was recorded, used to check that Began happens once and how many
// Changed steps came between.
long countOf(const std::vector<State>& states, State state) { return std::count(states.begin(), states.end(), state); }

// The area's centre is (150, 200) in the window.
constexpr Point kCentre{150, 200};

// SetUp runs the base first so the area is already in the window when the pan recognizer is
// attached to it.
class PanTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        area->addGestureRecognizer(pan);
    }

    std::shared_ptr<UIPanGestureRecognizer> pan = std::make_shared<UIPanGestureRecognizer>(recorder, "panView:");
};

TEST_F(PanTest, BeginsChangesAndEndsWithTheTranslationFromTheTouchDown) {
    // Ten steps from (100, 150) to (200, 190) yield one Began, nine Changed and a closing Ended,
    // and the translation is the whole displacement, (100, 40) in window points when asked with
    // nullptr.
    window->pan({100, 150}, {200, 190}, 10);
    ASSERT_FALSE(recorder->states.empty());
    EXPECT_EQ(recorder->states.front(), State::Began);
    EXPECT_EQ(recorder->states.back(), State::Ended);
    EXPECT_EQ(countOf(recorder->states, State::Began), 1);
    EXPECT_EQ(countOf(recorder->states, State::Changed), 9);
    const Point translation = pan->translationInView(nullptr);
    EXPECT_NEAR(translation.x, 100, 1e-9);
    EXPECT_NEAR(translation.y, 40, 1e-9);
}

TEST_F(PanTest, MoveShorterThanTheThresholdNeverBegins) {
    // A diagonal of about 8.5 points, (6, 6), stays below the threshold, so no action is sent and
    // the recognizer ends Failed.
    window->pan({100, 150}, {106, 156}, 3);
    EXPECT_TRUE(recorder->states.empty());
    EXPECT_EQ(pan->state(), State::Failed);
}

// A screen that moves a view by the translation and sets it back to zero each time sees the
// whole move in pieces.
TEST_F(PanTest, TranslationSetBackToZeroAtEachStepAddsUpToTheWholeMove) {
    Point moved;
    // Reads each step's translation, adds it up and resets it to zero, as a screen moving a view
    // would; the sum must equal (60 − 100, 230 − 150) = (−40, 80).
    recorder->onAction = [&](UIGestureRecognizer& recognizer) {
        auto& panRecognizer = dynamic_cast<UIPanGestureRecognizer&>(recognizer);
        const Point step = panRecognizer.translationInView(window.get());
        moved.x += step.x;
        moved.y += step.y;
        panRecognizer.setTranslation({0, 0}, window.get());
    };
    window->pan({100, 150}, {60, 230}, 8);
    EXPECT_NEAR(moved.x, -40, 1e-9);
    EXPECT_NEAR(moved.y, 80, 1e-9);
}

TEST_F(PanTest, TranslationIsMeasuredInTheCoordinatesOfTheViewAsked) {
    auto zoomed = std::make_shared<UIView>(Rect(0, 0, 100, 100));
    // Doubled about its centre, the zoomed view counts each window point as half a point, so the
    // 80-point move reads as 40 there, and setting 10 in its coordinates stores 20 in window
    // points.
    zoomed->setTransform(AffineTransform::makeScale(2, 2));
    window->addSubview(zoomed);
    window->pan({100, 150}, {180, 150}, 4);
    EXPECT_NEAR(pan->translationInView(zoomed.get()).x, 40, 1e-9);
    pan->setTranslation({10, 0}, zoomed.get());
    EXPECT_NEAR(pan->translationInView(nullptr).x, 20, 1e-9);
}

TEST_F(PanTest, VelocityFollowsTheClockBetweenMoves) {
    window->touchDown({100, 150});
    clock->advanceBy(0.1);
    window->touchMove({120, 150});
    clock->advanceBy(0.1);
    window->touchMove({150, 140});
    // Velocity comes from the last move only: (30, −10) points over 0.1 s gives (300, −100) per
    // second, where a mean over both moves would give 250 for x.
    const Point velocity = pan->velocityInView(nullptr);
    EXPECT_NEAR(velocity.x, 300, 1e-3);
    EXPECT_NEAR(velocity.y, -100, 1e-3);
}

TEST_F(PanTest, TakesTheTouchesOfAButtonItStartsOn) {
    // The touch lands at (20, 20) in the area, inside the button, so the button first gets
    // TouchDown; once the pan begins it gets TouchCancel instead of any touch-up, and its
    // highlight is cleared.
    auto button = std::make_shared<UIButton>(Rect(0, 0, 100, 100));
    area->addSubview(button);
    auto buttonRecorder = std::make_shared<ActionRecorder>();
    button->addTarget(buttonRecorder, "down:", UIControlEvents::TouchDown);
    button->addTarget(buttonRecorder, "cancel:", UIControlEvents::TouchCancel);
    button->addTarget(buttonRecorder, "up:", UIControlEvents::TouchUpInside | UIControlEvents::TouchUpOutside);
    window->pan({70, 120}, {130, 120}, 6);
    EXPECT_EQ(*buttonRecorder->log, (std::vector<std::string>{"down:", "cancel:"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(PanTest, LeavesTheViewItsTouchesWhenToldNotToCancelThem) {
    // With cancelling off the view sees every phase: began, the five moves and ended make seven
    // calls.
    pan->setCancelsTouchesInView(false);
    window->pan({100, 150}, {200, 150}, 5);
    EXPECT_EQ(area->calls.front(), "began");
    EXPECT_EQ(area->calls.back(), "ended");
    EXPECT_EQ(area->calls.size(), 7U);
}

// The recognizers see each event before the views, so the move that begins the pan never reaches
// the view.
TEST_F(PanTest, ViewGetsCancelledOnceWhenThePanBegins) {
    window->touchDown({100, 150});
    // A 4-point move does not begin the pan, so it reaches the view as moved; the move to 120
    // begins it, the view is cancelled in place of that move, and nothing after reaches it.
    window->touchMove({104, 150});
    window->touchMove({120, 150});
    window->touchMove({140, 150});
    window->touchUp({140, 150});
    EXPECT_EQ(area->calls, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

class PinchTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        area->addGestureRecognizer(pinch);
    }

    std::shared_ptr<UIPinchGestureRecognizer> pinch =
        std::make_shared<UIPinchGestureRecognizer>(recorder, "pinchView:");
};

TEST_F(PinchTest, ScaleIsTheRatioOfTheFingersDistances) {
    // Fingers spreading from 60 to 150 apart around the centre give 150 / 60 = 2.5.
    window->pinch(kCentre, 60, 150, 10);
    EXPECT_EQ(recorder->states.front(), State::Began);
    EXPECT_EQ(recorder->states.back(), State::Ended);
    EXPECT_NEAR(pinch->scale(), 2.5, 1e-9);
}

TEST_F(PinchTest, ScaleSetBackToOneAtEachStepMultipliesToTheWholeRatio) {
    double product = 1;
    // Multiplying each step's scale and resetting it to 1 must compose to 80 / 160 = 0.5 for the
    // whole pinch inward.
    recorder->onAction = [&](UIGestureRecognizer& recognizer) {
        auto& pinchRecognizer = dynamic_cast<UIPinchGestureRecognizer&>(recognizer);
        product *= pinchRecognizer.scale();
        pinchRecognizer.setScale(1);
    };
    window->pinch(kCentre, 160, 80, 8);
    EXPECT_NEAR(product, 0.5, 1e-9);
}

TEST_F(PinchTest, OneFingerNeverPinches) {
    // A single finger dragged across the area never begins the pinch, so no action arrives.
    window->pan({100, 150}, {200, 250}, 5);
    EXPECT_TRUE(recorder->states.empty());
}

TEST_F(PinchTest, FingersTurningAtTheSameDistanceDoNotPinch) {
    // Two fingers circling a quarter turn at a fixed 100 apart keep a distance ratio of 1, so no
    // pinch is recognised.
    window->rotate(kCentre, 100, 0, kPi / 2, 10);
    EXPECT_TRUE(recorder->states.empty());
}

TEST_F(PinchTest, FingersSpreadingAroundAStillCentreDoNotPan) {
    // A pan with its own recorder shares the area; with the fingers' midpoint held at the centre
    // it must stay silent while the pinch fires.
    auto panRecorder = std::make_shared<GestureRecorder>();
    area->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>(panRecorder, "panView:"));
    window->pinch(kCentre, 60, 150, 10);
    EXPECT_FALSE(recorder->states.empty());
    EXPECT_TRUE(panRecorder->states.empty());
}

class RotationTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        area->addGestureRecognizer(rotation);
    }

    std::shared_ptr<UIRotationGestureRecognizer> rotation =
        std::make_shared<UIRotationGestureRecognizer>(recorder, "rotateView:");
};

TEST_F(RotationTest, RotationFollowsTheTurnOfTheLineBetweenTheFingers) {
    // A quarter turn of the line between the fingers, from angle 0 to π/2, reports π/2 radians.
    window->rotate(kCentre, 100, 0, kPi / 2, 10);
    EXPECT_EQ(recorder->states.front(), State::Began);
    EXPECT_EQ(recorder->states.back(), State::Ended);
    EXPECT_NEAR(rotation->rotation(), kPi / 2, 1e-9);
}

TEST_F(RotationTest, TurnAcrossTheHalfTurnKeepsCounting) {
    // The line passes the half-turn mark on its way from π/2 to 3π/2, yet the rotation still
    // totals π, so the crossing adds no jump.
    window->rotate(kCentre, 100, kPi / 2, 3 * kPi / 2, 12);
    EXPECT_NEAR(rotation->rotation(), kPi, 1e-9);
}

TEST_F(RotationTest, RotationSetBackToZeroAtEachStepAddsUpToTheWholeTurn) {
    double turned = 0;
    // Summing each step's rotation and resetting it to 0 must total −0.6 − 0.2 = −0.8 radians over
    // the whole turn.
    recorder->onAction = [&](UIGestureRecognizer& recognizer) {
        auto& rotationRecognizer = dynamic_cast<UIRotationGestureRecognizer&>(recognizer);
        turned += rotationRecognizer.rotation();
        rotationRecognizer.setRotation(0);
    };
    window->rotate(kCentre, 80, 0.2, -0.6, 8);
    EXPECT_NEAR(turned, -0.8, 1e-9);
}

TEST_F(RotationTest, FingersMovingApartWithoutTurningDoNotRotate) {
    // Fingers moving apart along a fixed line change only their distance, so rotation never
    // begins.
    window->pinch(kCentre, 60, 150, 10);
    EXPECT_TRUE(recorder->states.empty());
}

}  // namespace
}  // namespace platform

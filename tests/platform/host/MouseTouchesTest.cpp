/*
 * Tests how MouseTouches turns mouse input on a window into touches. The left button acts as one
 * finger; pressing with the flag set adds a second finger mirrored through the window centre, so
 * dragging pinches and rotates; the wheel gives a pinch or rotation of a fixed step per click. The
 * fixture covers the window with a multi-touch view that logs each touch phase and how many
 * touches it carried, and it keeps the last scale and rotation reported by pinch and rotation
 * recognizers. Each test attaches those recognizers only when it needs them.
 */
#include <numbers>

#include "platform/host/MouseTouches.h"
#include "platform/ui/GestureTestSupport.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"

namespace platform {
namespace {

class MouseTouchesTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        surface = std::make_shared<testing::TouchLoggingView>(window->bounds());
        // Enabled so the view accepts more than one touch at a time; the two-finger tests count
        // two touches on it.
        surface->setMultipleTouchEnabled(true);
        window->addSubview(surface);
        // The recorders keep only the latest value, so each test reads the state after its final
        // gesture step; lastScale and lastRotation stay 0 when no recognizer fired.
        pinchRecorder->onAction = [this](UIGestureRecognizer& r) { lastScale = dynamic_cast<UIPinchGestureRecognizer&>(r).scale(); };
        rotationRecorder->onAction = [this](UIGestureRecognizer& r) {
            lastRotation = dynamic_cast<UIRotationGestureRecognizer&>(r).rotation();
        };
    }

    void watchPinches() { surface->addGestureRecognizer(std::make_shared<UIPinchGestureRecognizer>(pinchRecorder, "pinched:")); }
    void watchRotations() {
        surface->addGestureRecognizer(std::make_shared<UIRotationGestureRecognizer>(rotationRecorder, "rotated:"));
    }

    MouseTouches mouse;
    std::shared_ptr<testing::TouchLoggingView> surface;
    std::shared_ptr<testing::GestureRecorder> pinchRecorder = std::make_shared<testing::GestureRecorder>();
    std::shared_ptr<testing::GestureRecorder> rotationRecorder = std::make_shared<testing::GestureRecorder>();
    double lastScale = 0;
    double lastRotation = 0;
};

TEST_F(MouseTouchesTest, LeftButtonIsOneFingerThatPressesDragsAndLifts) {
    mouse.press(*window, {100, 100}, false);
    mouse.drag(*window, {120, 100});
    mouse.release(*window, {120, 100});

    EXPECT_EQ(surface->calls, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(surface->touchCounts, (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_FALSE(mouse.isPressed());
}

// Motion and release with no press before them send nothing to the view.
TEST_F(MouseTouchesTest, MovesWithoutTheButtonAreNoTouches) {
    mouse.drag(*window, {120, 100});
    mouse.release(*window, {120, 100});

    EXPECT_TRUE(surface->calls.empty());
}

TEST_F(MouseTouchesTest, SecondFingerMirroredAroundTheCentrePinchesAsTheMouseMovesOut) {
    watchPinches();
    const Point centre{window->bounds().midX(), window->bounds().midY()};

    // With the mouse 50 left of the centre, the mirrored finger sits 50 to the right, 100 apart;
    // moving out to 100 left puts them 200 apart, so the pinch scale ends at 200 / 100 = 2.
    mouse.press(*window, {centre.x - 50, centre.y}, true);
    mouse.drag(*window, {centre.x - 75, centre.y});
    mouse.drag(*window, {centre.x - 100, centre.y});
    mouse.release(*window, {centre.x - 100, centre.y});

    EXPECT_EQ(surface->touchCounts.front(), 2U);
    EXPECT_NEAR(lastScale, 2, 1e-9);
}

TEST_F(MouseTouchesTest, SecondFingerTurnsWhenTheMouseCirclesTheCentre) {
    watchRotations();
    const Point centre{window->bounds().midX(), window->bounds().midY()};

    // Both fingers stay 100 from the centre on opposite sides, so moving the mouse to 0.2 and then
    // 0.4 radians around the centre turns the pair by the same angle, and the rotation ends at
    // 0.4.
    mouse.press(*window, {centre.x + 100, centre.y}, true);
    mouse.drag(*window, {centre.x + 100 * std::cos(0.2), centre.y + 100 * std::sin(0.2)});
    mouse.drag(*window, {centre.x + 100 * std::cos(0.4), centre.y + 100 * std::sin(0.4)});
    mouse.release(*window, {centre.x + 100 * std::cos(0.4), centre.y + 100 * std::sin(0.4)});

    EXPECT_NEAR(lastRotation, 0.4, 1e-9);
}

// clicks is signed; rotates picks a rotation instead of a pinch, and the value of the gesture that
// does not fire is expected to stay at its starting 0.
struct WheelCase {
    double clicks;
    bool rotates;
    double scale;
    double rotation;
};

class WheelGestures : public MouseTouchesTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelGestures, PinchOrTurnByAStepPerClick) {
    watchPinches();
    watchRotations();

    mouse.wheel(*window, {150, 300}, GetParam().clicks, GetParam().rotates);

    EXPECT_NEAR(lastScale, GetParam().scale, 1e-9);
    EXPECT_NEAR(lastRotation, GetParam().rotation, 1e-9);
}

// One click scales by kPinchStep; minus two clicks give one over its square, so steps multiply;
// rotations add kRotationStep per click, signed like the clicks.
INSTANTIATE_TEST_SUITE_P(Clicks, WheelGestures,
                         ::testing::Values(WheelCase{1, false, MouseTouches::kPinchStep, 0},
                                           WheelCase{-2, false, 1 / (MouseTouches::kPinchStep * MouseTouches::kPinchStep), 0},
                                           WheelCase{1, true, 0, MouseTouches::kRotationStep},
                                           WheelCase{-3, true, 0, -3 * MouseTouches::kRotationStep}));

// The wheel is ignored during a press: no pinch fires and the view sees only the press's began.
TEST_F(MouseTouchesTest, WheelDoesNothingWhileTheButtonIsDown) {
    watchPinches();
    mouse.press(*window, {100, 100}, false);

    mouse.wheel(*window, {150, 300}, 1, false);

    EXPECT_EQ(lastScale, 0);
    EXPECT_EQ(surface->calls, (std::vector<std::string>{"began"}));
}

}  // namespace
}  // namespace platform

/*
 * Renders animated views through the test renderer and checks pixels part way through an
 * animation. The main run loop is advanced by fixed steps before a frame is drawn, so each
 * expectation follows from the start value, the end value and the elapsed fraction under a linear
 * timing curve. Views sit in the fixture's window over white; as the expected rectangles show,
 * paintedBox(kWhite) is the box of pixels that are not white.
 */
#include <limits>
#include <numbers>

#include "RenderTestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;
using testing::near;

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

class AnimationRendering : public testing::RenderTest {
protected:
    std::shared_ptr<UIView> addView(Rect frame, UIColor color) {
        auto view = std::make_shared<UIView>(frame);
        view->setBackgroundColor(color);
        window->addSubview(view);
        return view;
    }

    // There is no delay and the curve is linear, so after t seconds of a d-second animation the
    // value is start + (end - start) * t / d.
    static void animateLinearly(double duration, const std::function<void()>& changes) {
        UIView::animateWithDuration(duration, 0, UIViewAnimationOptions::CurveLinear, changes);
    }
};

TEST_F(AnimationRendering, AlphaChangeIsDrawnAtItsValueOfTheMoment) {
    auto view = addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0));
    animateLinearly(1, [&] { view->setAlpha(0); });
    // The model value jumps to its end at once; only the drawn frames animate.
    ASSERT_EQ(view->alpha(), 0);

    RunLoop::main().advance(0.5);
    const Frame halfway = draw();
    const double untilChangeHalfway = renderer.secondsUntilChange();
    RunLoop::main().advance(0.6);
    const Frame after = draw();

    // Half-transparent red over white keeps red at 255 and brings green and blue to 255 * 0.5,
    // about 128. While animating the renderer reports no wait before the next change. After 1.1 s
    // the view is fully transparent and the frame no longer moves with time.
    EXPECT_TRUE(near(halfway.at({50, 50}), Rgba{255, 128, 128, 255}, 3)) << halfway.at({50, 50});
    EXPECT_EQ(untilChangeHalfway, 0);
    EXPECT_EQ(after.at({50, 50}), kWhite);
    EXPECT_FALSE(renderer.lastFrameMovesWithTime());
}

TEST_F(AnimationRendering, MovedFrameIsDrawnOnTheWay) {
    auto view = addView(Rect(0, 100, 50, 50), UIColor::rgb(1, 0, 0));
    animateLinearly(1, [&] { view->setFrame(Rect(200, 100, 50, 50)); });

    RunLoop::main().advance(0.25);

    // A quarter of the way from x = 0 to x = 200 is x = 50.
    EXPECT_EQ(draw().paintedBox(kWhite), Rect(50, 100, 50, 50));
}

TEST_F(AnimationRendering, ResizedFrameGrowsTheBackgroundOnTheWay) {
    auto view = addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0));
    animateLinearly(1, [&] { view->setFrame(Rect(0, 0, 200, 300)); });

    RunLoop::main().advance(0.5);

    // Halfway, width goes from 100 to 150 and height from 100 to 200, with the origin fixed.
    EXPECT_EQ(draw().paintedBox(kWhite), Rect(0, 0, 150, 200));
}

TEST_F(AnimationRendering, BackgroundColourChangeBlends) {
    auto view = addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0));
    animateLinearly(1, [&] { view->setBackgroundColor(UIColor::rgb(0, 0, 1)); });

    RunLoop::main().advance(0.5);

    EXPECT_TRUE(near(draw().at({50, 50}), Rgba{128, 0, 128, 255}, 2));
}

TEST_F(AnimationRendering, KeyframePathMovesThroughItsPoints) {
    auto view = addView(Rect(0, 0, 20, 20), UIColor::rgb(1, 0, 0));
    CAAnimation path = CAAnimation::keyframe("position");
    path.path = {{50, 50}, {150, 50}, {150, 150}};
    path.duration = 2;
    path.timingFunction = CAMediaTimingFunction::Linear;
    view->layer().addAnimation(path, "move");

    RunLoop::main().advance(1);
    const Rect atCorner = draw().paintedBox(kWhite);
    RunLoop::main().advance(0.5);
    const Rect onTheWayDown = draw().paintedBox(kWhite);

    // Over 2 s the two 100-point legs take 1 s each. At 1 s the centre is at the corner (150, 50);
    // at 1.5 s it is halfway down, at (150, 100). The 20-point square's box sits 10 points up and
    // left of its centre.
    EXPECT_EQ(atCorner, Rect(140, 40, 20, 20));
    EXPECT_EQ(onTheWayDown, Rect(140, 90, 20, 20));
}

TEST_F(AnimationRendering, EndlessRotationKeepsTheFrameMoving) {
    auto view = addView(Rect(100, 100, 100, 20), UIColor::rgb(1, 0, 0));
    CAAnimation spin = CAAnimation::basic("transform.rotation.z");
    spin.fromValue = 0.0;
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 1;
    spin.timingFunction = CAMediaTimingFunction::Linear;
    spin.repeatCount = std::numeric_limits<double>::infinity();
    view->layer().addAnimation(spin, "spin");

    // 100.25 one-second turns leave a quarter turn, so the 100 by 20 bar stands 20 wide and 100
    // tall. The infinite repeat keeps the frame moving with time.
    RunLoop::main().advance(100.25);
    const Rect quarterTurn = draw().paintedBox(kWhite);

    EXPECT_TRUE(renderer.lastFrameMovesWithTime());
    EXPECT_NEAR(quarterTurn.size.width, 20, 1);
    EXPECT_NEAR(quarterTurn.size.height, 100, 1);
}

TEST_F(AnimationRendering, GroupPlaysItsMembersTogether) {
    auto view = addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0));
    CAAnimation fade = CAAnimation::basic("opacity");
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.timingFunction = CAMediaTimingFunction::Linear;
    fade.duration = 2;
    CAAnimation move = CAAnimation::basic("position.x");
    move.fromValue = 50.0;
    move.toValue = 250.0;
    move.timingFunction = CAMediaTimingFunction::Linear;
    move.duration = 2;
    CAAnimation group = CAAnimation::group({fade, move});
    group.duration = 2;
    group.timingFunction = CAMediaTimingFunction::Linear;
    view->layer().addAnimation(group, "both");

    // At 1 s of 2, opacity is 0.5 and the centre x is 150, so the 100-wide view spans x = 100 to
    // 200.
    RunLoop::main().advance(1);
    const Frame drawn = draw();

    EXPECT_TRUE(near(drawn.at({150, 50}), Rgba{255, 128, 128, 255}, 3)) << drawn.at({150, 50});
    EXPECT_EQ(drawn.paintedBox(kWhite), Rect(100, 0, 100, 100));
}

struct TransitionCase {
    const char* type;
    const char* subtype;
    // What is seen, half way through, a quarter and three quarters across the container.
    Rgba left;
    Rgba right;
};

// Names each parameter set by its type and subtype in test output.
void PrintTo(const TransitionCase& c, std::ostream* out) { *out << c.type << " " << c.subtype; }

class LayerTransitionRendering : public AnimationRendering, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(LayerTransitionRendering, ShowsTheOldAndNewContentAsTheTypeSays) {
    auto container = addView(Rect(0, 0, 200, 100), UIColor::clear());
    auto content = std::make_shared<UIView>(Rect(0, 0, 200, 100));
    content->setBackgroundColor(UIColor::rgb(1, 0, 0));
    container->addSubview(content);
    // Drawn once before the transition, so the red content has been rendered before it changes.
    draw();

    CAAnimation transition = CAAnimation::transition(GetParam().type, GetParam().subtype);
    transition.duration = 1;
    transition.timingFunction = CAMediaTimingFunction::Linear;
    container->layer().addAnimation(transition, "transition");
    content->setBackgroundColor(UIColor::rgb(0, 0, 1));
    draw();
    RunLoop::main().advance(0.5);
    const Frame halfway = draw();
    RunLoop::main().advance(0.6);
    const Frame after = draw();

    EXPECT_TRUE(near(halfway.at({50, 50}), GetParam().left, 3)) << halfway.at({50, 50});
    EXPECT_TRUE(near(halfway.at({150, 50}), GetParam().right, 3)) << halfway.at({150, 50});
    // Nothing may be drawn outside the container while the transition runs.
    EXPECT_EQ(halfway.countDifferentOutside(Rect(0, 0, 200, 100), kWhite), 0);
    EXPECT_EQ(after.at({50, 50}), kBlue);
}

// Halfway, push fromRight shows the old red at the left quarter and the new blue at the right.
// push fromLeft and moveIn fromLeft bring blue in on the left, reveal fromRight leaves red on the
// left, and fade mixes both into half red, half blue everywhere.
INSTANTIATE_TEST_SUITE_P(Types, LayerTransitionRendering,
                         ::testing::Values(TransitionCase{"push", "fromRight", kRed, kBlue},
                                           TransitionCase{"push", "fromLeft", kBlue, kRed},
                                           TransitionCase{"moveIn", "fromLeft", kBlue, kRed},
                                           TransitionCase{"reveal", "fromRight", kRed, kBlue},
                                           TransitionCase{"fade", "", Rgba{128, 0, 128, 255}, Rgba{128, 0, 128, 255}}));

}  // namespace
}  // namespace platform

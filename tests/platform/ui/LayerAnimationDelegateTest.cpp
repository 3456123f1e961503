/*
 * Checks when a layer tells an animation's delegate that it stopped: finished once its duration
 * has passed on the main run loop, unfinished when replaced or removed early, and not at all after
 * the delegate has gone. Time is moved with RunLoop::main() rather than waited for, and
 * StopRecorder keeps each stop as a key path and finished flag in the order received.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/ui/CALayer.h"

namespace platform::testing {
namespace {

class StopRecorder : public CAAnimationDelegate {
public:
    void animationDidStop(const CAAnimation& animation, bool finished) override {
        stops.push_back({animation.keyPath, finished});
    }
    std::vector<std::pair<std::string, bool>> stops;
};

class LayerAnimationDelegate : public ScreenTest {
protected:
    // Builds a transform animation of the given length that holds its end value;
    // removedOnCompletion decides whether the layer drops it when done.
    CAAnimation shrink(double duration, bool removedOnCompletion) const {
        CAAnimation animation = CAAnimation::basic("transform");
        animation.duration = duration;
        animation.removedOnCompletion = removedOnCompletion;
        animation.fillMode = CAFillMode::Forwards;
        return animation;
    }

    std::shared_ptr<UIView> view = std::make_shared<UIView>(Rect(0, 0, 40, 40));
    std::shared_ptr<StopRecorder> delegate = std::make_shared<StopRecorder>();
};

TEST_F(LayerAnimationDelegate, IsToldOnceTheActiveDurationHasPassedAndTheKeptAnimationStays) {
    view->layer().addAnimation(shrink(0.2, false), "animation", delegate);

    // At 0.19 s the 0.2 s animation is still running; the next 0.01 s completes it and brings
    // exactly one finished stop.
    RunLoop::main().advance(0.19);
    EXPECT_TRUE(delegate->stops.empty());
    RunLoop::main().advance(0.01);
    EXPECT_EQ(delegate->stops, (std::vector<std::pair<std::string, bool>>{{"transform", true}}));
    // Because removedOnCompletion is false the animation stays under its key after finishing, and
    // removing it later sends no second stop.
    EXPECT_NE(view->layer().animationForKey("animation"), nullptr);

    view->layer().removeAnimationForKey("animation");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->stops.size(), 1U);
}

TEST_F(LayerAnimationDelegate, IsToldUnfinishedWhenTheAnimationIsReplacedOrRemovedEarly) {
    view->layer().addAnimation(shrink(0.2, true), "animation", delegate);
    // Adding under the same key replaces the first animation, which is reported as unfinished.
    view->layer().addAnimation(shrink(0.2, true), "animation", delegate);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->stops, (std::vector<std::pair<std::string, bool>>{{"transform", false}}));

    // Removing all stops the replacement early, a second unfinished report; advancing past its end
    // brings no finished report for it.
    view->layer().removeAllAnimations();
    RunLoop::main().advance(1);
    EXPECT_EQ(delegate->stops, (std::vector<std::pair<std::string, bool>>{{"transform", false}, {"transform", false}}));
}

TEST_F(LayerAnimationDelegate, ThatHasGoneIsToldNothing) {
    view->layer().addAnimation(shrink(0.2, true), "animation", delegate);
    // The weak pointer shows whether the layer kept the delegate alive: it must expire once the
    // test drops its only strong reference, and the animation is still removed at its end.
    const std::weak_ptr<StopRecorder> gone = delegate;
    delegate.reset();
    RunLoop::main().advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(view->layer().animations().empty());
}

}  // namespace
}  // namespace platform::testing

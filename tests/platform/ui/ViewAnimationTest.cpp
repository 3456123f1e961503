/*
 * Checks how UIView animation blocks and CALayer animation records behave on a clock moved by
 * RunLoop::main().advance. The view tests run a block and expect the model to hold the final
 * values at once. Meanwhile the layer keeps one record per changed property, timed from the
 * block's duration, delay and options, and the completion runs once delay plus duration have
 * passed. The layer tests add records directly and check how long each stays before it is removed.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/ui/CALayer.h"

namespace platform::testing {
namespace {

class ViewAnimation : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window->addSubview(view);
    }

    std::shared_ptr<UIView> view = std::make_shared<UIView>(Rect(0, 0, 100, 100));
};

// Advancing 0.29 s and then 0.01 s puts the clock exactly at 0.3, showing that the completion
// fires at the duration and not before, and that it receives true.
TEST_F(ViewAnimation, CompletionRunsOnlyOnceTheDurationHasPassed) {
    std::vector<bool> finished;
    UIView::animateWithDuration(0.3, [this] { view->setAlpha(0); }, [&finished](bool done) { finished.push_back(done); });

    RunLoop::main().advance(0.29);
    EXPECT_TRUE(finished.empty());
    RunLoop::main().advance(0.01);
    EXPECT_EQ(finished, (std::vector<bool>{true}));
}

// Moving frame (0, 0, 100, 100) to (50, 60, 100, 100) is recorded as a position change of the
// centre from (50, 50) to (100, 110). The default curve is ease-in-ease-out, and opacity starts
// from the previous alpha of 1.0. After 0.5 s every record is gone.
TEST_F(ViewAnimation, ModelHoldsTheFinalValuesAtOnceAndTheLayerRecordsTheChanges) {
    const auto version = window->displayVersion();

    UIView::animateWithDuration(0.5, [this] {
        view->setFrame(Rect(50, 60, 100, 100));
        view->setAlpha(0.5);
        view->setBackgroundColor(UIColor::white());
    });

    EXPECT_EQ(view->frame(), Rect(50, 60, 100, 100));
    EXPECT_EQ(view->alpha(), 0.5);
    EXPECT_GT(window->displayVersion(), version);
    const CALayer& layer = view->layer();
    // Keys appear in the order the properties were set inside the block.
    EXPECT_EQ(layer.animationKeys(), (std::vector<std::string>{"position", "opacity", "backgroundColor"}));
    const CAAnimation* position = layer.animationForKey("position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->fromValue, AnimationValue(Point{50, 50}));
    EXPECT_EQ(position->toValue, AnimationValue(Point{100, 110}));
    EXPECT_EQ(position->duration, 0.5);
    EXPECT_EQ(position->timingFunction, CAMediaTimingFunction::EaseInEaseOut);
    EXPECT_EQ(layer.animationForKey("opacity")->fromValue, AnimationValue(1.0));
    EXPECT_EQ(layer.animations().front().addedAt, clock->now());

    RunLoop::main().advance(0.5);
    EXPECT_TRUE(layer.animations().empty());
}

// The delay of 0.3 becomes the record's beginTime, and the completion waits for 0.3 + 0.2 = 0.5:
// it has not run at 0.49 and has run at 0.5.
TEST_F(ViewAnimation, DelayedAnimationStartsLaterAndCompletesAfterDelayAndDuration) {
    bool finished = false;
    UIView::animateWithDuration(0.2, 0.3, UIViewAnimationOptions::CurveLinear, [this] { view->setTransform(AffineTransform::makeScale(2, 2)); },
                                [&finished](bool) { finished = true; });

    const CAAnimation* transform = view->layer().animationForKey("transform");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->beginTime, 0.3);
    EXPECT_EQ(transform->timingFunction, CAMediaTimingFunction::Linear);
    RunLoop::main().advance(0.49);
    EXPECT_FALSE(finished);
    RunLoop::main().advance(0.01);
    EXPECT_TRUE(finished);
}

// With Repeat the record repeats for ever, so after 100 s it is still on the layer and the
// completion has not run.
TEST_F(ViewAnimation, RepeatingAnimationNeverCompletesAndStays) {
    bool finished = false;
    UIView::animateWithDuration(0.5, 0, UIViewAnimationOptions::Repeat | UIViewAnimationOptions::Autoreverse,
                                [this] { view->setAlpha(0.2); }, [&finished](bool) { finished = true; });

    RunLoop::main().advance(100);

    EXPECT_FALSE(finished);
    const CAAnimation* opacity = view->layer().animationForKey("opacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_TRUE(opacity->autoreverses);
    EXPECT_TRUE(opacity->repeatsForever());
}

// Setting alpha to the value it already has is no change, so no record is made, yet the completion
// still runs after the duration.
TEST_F(ViewAnimation, BlockThatChangesNothingRecordsNothingAndStillCompletes) {
    bool finished = false;
    UIView::animateWithDuration(0.25, [this] { view->setAlpha(1); }, [&finished](bool) { finished = true; });

    EXPECT_TRUE(view->layer().animations().empty());
    RunLoop::main().advance(0.25);
    EXPECT_TRUE(finished);
}

// Changes made inside the inner block take its 0.1 s duration rather than the outer 1 s.
TEST_F(ViewAnimation, NestedBlockOwnsTheChangesMadeInIt) {
    const auto other = std::make_shared<UIView>(Rect(0, 0, 10, 10));
    UIView::animateWithDuration(1, [this, &other] {
        view->setAlpha(0.5);
        UIView::animateWithDuration(0.1, [&other] { other->setAlpha(0.5); });
    });

    EXPECT_EQ(view->layer().animationForKey("opacity")->duration, 1);
    EXPECT_EQ(other->layer().animationForKey("opacity")->duration, 0.1);
}

// A layer animation record, and how long it stays on its layer (nothing: for ever).
struct LayerCase {
    std::string name;
    CAAnimation animation;
    std::optional<double> lifetime;
};

// Builds a basic opacity record fading from 1 to 0 with the given timing; the cases below treat a
// repeatCount of 0 as a single run.
CAAnimation opacity(double duration, double repeatCount, bool autoreverses, bool removedOnCompletion) {
    CAAnimation animation = CAAnimation::basic("opacity");
    animation.fromValue = 1.0;
    animation.toValue = 0.0;
    animation.duration = duration;
    animation.repeatCount = repeatCount;
    animation.autoreverses = autoreverses;
    animation.removedOnCompletion = removedOnCompletion;
    return animation;
}

class LayerAnimationLifetime : public ViewAnimation, public ::testing::WithParamInterface<LayerCase> {};

// Advances to 0.01 s short of the lifetime, or 1000 s for a record that does not expire, and
// checks the record is still there unchanged. For a record that expires, 0.01 s more must remove
// it.
TEST_P(LayerAnimationLifetime, RecordStaysForItsActiveDurationOnly) {
    view->layer().addAnimation(GetParam().animation, "fade");
    const auto lifetime = GetParam().lifetime;

    RunLoop::main().advance(lifetime ? *lifetime - 0.01 : 1000);
    ASSERT_NE(view->layer().animationForKey("fade"), nullptr);
    EXPECT_EQ(*view->layer().animationForKey("fade"), GetParam().animation);
    if (lifetime) {
        RunLoop::main().advance(0.01);
        EXPECT_EQ(view->layer().animationForKey("fade"), nullptr);
    }
}

// Expected lifetimes are the duration times the repeat count, with 0 counting as one run, doubled
// by autoreverses: 0.5 × 3 × 2 = 3.0. A zero duration uses kDefaultDuration. A record with
// removedOnCompletion false, or a repeatCount of 3.4028235e38, is expected to still be there at
// 1000 s.
INSTANTIATE_TEST_SUITE_P(
    Records, LayerAnimationLifetime,
    ::testing::Values(LayerCase{"Once", opacity(0.5, 0, false, true), 0.5},
                      LayerCase{"DefaultDuration", opacity(0, 0, false, true), CAAnimation::kDefaultDuration},
                      LayerCase{"Repeated", opacity(0.5, 3, false, true), 1.5},
                      LayerCase{"RepeatedAndReversed", opacity(0.5, 3, true, true), 3.0},
                      LayerCase{"KeptOnCompletion", opacity(0.5, 0, false, false), std::nullopt},
                      LayerCase{"RepeatedForEver", opacity(0.5, 3.4028235e38, true, true), std::nullopt}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return info.param.name; });

// The second "fade", added at 0.3 s, replaces the first. At 0.6 s, past the first record's end, it
// must still be present, and it goes only at 0.8 s, 0.5 s after it was added.
TEST_F(ViewAnimation, ReplacedRecordIsNotRemovedByTheTimerOfTheOneBefore) {
    view->layer().addAnimation(opacity(0.5, 0, false, true), "fade");
    RunLoop::main().advance(0.3);
    view->layer().addAnimation(opacity(0.5, 0, false, true), "fade");

    RunLoop::main().advance(0.3);
    EXPECT_NE(view->layer().animationForKey("fade"), nullptr);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(view->layer().animationForKey("fade"), nullptr);
}

// The keyframe record is added without a key, so it counts in animations() but not in
// animationKeys(). Removing "fade" leaves it and "scale".
TEST_F(ViewAnimation, RemovingByKeyLeavesTheOthers) {
    view->layer().addAnimation(opacity(1, 0, false, false), "fade");
    view->layer().addAnimation(CAAnimation::keyframe("position"));
    view->layer().addAnimation(CAAnimation::basic("transform.scale"), "scale");

    view->layer().removeAnimationForKey("fade");

    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string>{"scale"}));
    EXPECT_EQ(view->layer().animations().size(), 2U);
}

}  // namespace
}  // namespace platform::testing

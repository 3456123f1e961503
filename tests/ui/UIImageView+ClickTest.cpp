#include "ui/UIImageView+Click.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/GeometryPrinting.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITestSupport.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace velorin {
namespace {

using platform::Rect;

// A key window on a screen of 320 × 568 points whose root screen holds a plain image view at
// (20, 100, 100, 80) with a picture of 1000 × 1500.
class ImageViewClick : public testing::Test {
protected:
    void SetUp() override {
        platform::UIScreen::mainScreen().setBounds(Rect(0, 0, 320, 568));
        platform::installClock(clock);
        platform::RunLoop::main().reset();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->addSubview(imageView);
        imageView->setImage(platform::testing::imageOfSize(1000, 1500));
    }

    void TearDown() override {
        window->setRootViewController(nullptr);
        platform::RunLoop::main().reset();
        platform::UIScreen::mainScreen().setBounds(Rect(0, 0, 375, 667));
        platform::installClock(nullptr);
    }

    std::shared_ptr<platform::UIView> zoom() const {
        const auto& views = window->subviews();
        return views.empty() || views.back() == root->view() ? nullptr : views.back();
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(Rect(0, 0, 320, 568));
    std::shared_ptr<platform::UIViewController> root = std::make_shared<platform::UIViewController>();
    std::shared_ptr<platform::UIImageView> imageView = std::make_shared<platform::UIImageView>(Rect(20, 100, 100, 80));
};

TEST_F(ImageViewClick, GrowsOverHalfASecondWhileTheBackgroundFadesInAndTheViewOut) {
    UIImageViewClick::canClickIt(*imageView, false);
    window->tap({70, 140});

    const auto background = zoom();
    ASSERT_NE(background, nullptr);
    const auto copy = background->viewWithTag(UIImageViewClick::kEnlargedCopyTag);
    EXPECT_EQ(background->backgroundColor(), platform::UIColor::rgba(0, 0, 0, 0.5));
    EXPECT_EQ(background->subviews().size(), 1u);
    EXPECT_EQ(copy->frame(), Rect(0, 44, 320, 480));
    EXPECT_EQ(background->alpha(), 1);
    EXPECT_EQ(imageView->alpha(), 0);
    const auto* fadeIn = background->layer().animationForKey("opacity");
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->fromValue, platform::AnimationValue(0.0));
    EXPECT_EQ(fadeIn->duration, 0.5);
    const auto* grow = copy->layer().animationForKey("position");
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->fromValue, platform::AnimationValue(platform::Point{70, 140}));
}

TEST_F(ImageViewClick, NextTapShrinksItBackInAThirdOfASecondAndShowsTheViewAgain) {
    UIImageViewClick::canClickIt(*imageView, true);
    window->tap({70, 140});
    platform::RunLoop::main().advance(0.51);
    const auto copy = zoom()->viewWithTag(UIImageViewClick::kEnlargedCopyTag);

    window->tap({300, 20});
    EXPECT_EQ(copy->frame(), Rect(20, 100, 100, 80));
    EXPECT_NE(zoom(), nullptr);
    platform::RunLoop::main().advance(0.31);

    EXPECT_EQ(zoom(), nullptr);
    EXPECT_EQ(imageView->alpha(), 1);
}

TEST_F(ImageViewClick, TurnedOnTwiceAddsOneRecognizerAndKeepsTheViewAliveWhileShown) {
    UIImageViewClick::canClickIt(*imageView, true);
    UIImageViewClick::canClickIt(*imageView, true);
    EXPECT_EQ(imageView->gestureRecognizers().size(), 1u);
    window->tap({70, 140});
    imageView->removeFromSuperview();
    const std::weak_ptr<platform::UIImageView> gone = imageView;
    imageView.reset();

    window->tap({300, 20});
    platform::RunLoop::main().advance(0.31);

    EXPECT_EQ(zoom(), nullptr);
    EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace velorin

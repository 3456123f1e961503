/*
 * Tests the tap-to-zoom of ClickImage. With canClickIt on and a picture set, a tap lays a dimmed,
 * window-sized background over the root screen, holding an enlarged copy that grows from the
 * view's place while the view itself is hidden; the next tap shrinks the copy back and removes the
 * background. A manual clock and the main run loop's advance() decide when animations end, so each
 * test taps and then advances past the 0.3 s duration. The fixture sets and restores screen
 * bounds, clock and run loop so no state leaks between tests. A second use, with a view controller
 * set, grows a picture of the screen and then presents that controller until dismissClickView.
 */
#include "ui/ClickImage.h"

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/GeometryPrinting.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITestSupport.h"
#include "platform/ui/UIWindow.h"

namespace velorin {
namespace {

using platform::Rect;
using platform::UIColor;

// Compares component by component within 1e-9 rather than with ==, because expected values such as
// 177 + 1/3 have no exact binary form; the printed rect shows the whole actual frame on any
// failure.
void expectNear(const Rect& actual, const Rect& expected) {
    constexpr double kTolerance = 1e-9;
    const std::string shown = testing::PrintToString(actual);
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance) << shown;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance) << shown;
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance) << shown;
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance) << shown;
}

// A key window on a screen of 320 × 568 points, its root screen holding a ClickImage at
// (20, 100, 100, 80); a manual clock drives the animations' ends.
class ClickImageOnScreen : public testing::Test {
protected:
    void SetUp() override {
        // The zoom geometry depends on these 320 × 568 bounds; TearDown puts back 375 × 667.
        platform::UIScreen::mainScreen().setBounds(Rect(0, 0, 320, 568));
        // With the manual clock installed, an animation finishes only when the run loop is
        // advanced, never by real time passing.
        platform::installClock(clock);
        platform::RunLoop::main().reset();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->addSubview(clickImage);
    }

    void TearDown() override {
        // Detaching the root screen before the run loop reset drops the view tree, and any zoom
        // still open, while the clock is still installed.
        window->setRootViewController(nullptr);
        platform::RunLoop::main().reset();
        platform::UIScreen::mainScreen().setBounds(Rect(0, 0, 375, 667));
        platform::installClock(nullptr);
    }

    // (70, 140) is the centre of the view's frame (20, 100, 100, 80): 20 + 100/2 and 100 + 80/2.
    void tapClickImage() { window->tap({70, 140}); }

    // The zoom's background: the window's top view, when it is not the root screen's.
    std::shared_ptr<platform::UIView> zoom() const {
        const auto& views = window->subviews();
        // The zoom counts only when it sits above the root screen's view; with nothing above it,
        // the result is nullptr.
        return views.empty() || views.back() == root->view() ? nullptr : views.back();
    }

    // Dereferences zoom() unchecked, so callers assert that zoom() is non-null first.
    std::shared_ptr<platform::UIView> enlargedCopy() const { return zoom()->viewWithTag(ClickImage::kEnlargedCopyTag); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(Rect(0, 0, 320, 568));
    std::shared_ptr<platform::UIViewController> root = std::make_shared<platform::UIViewController>();
    std::shared_ptr<ClickImage> clickImage = std::make_shared<ClickImage>(Rect(20, 100, 100, 80));
};

struct FrameCase {
    const char* name;
    int width;
    int height;
    // The frame the enlarged copy should have once the zoom is laid out.
    Rect end;

    friend void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }
};

class ZoomedFrame : public ClickImageOnScreen, public testing::WithParamInterface<FrameCase> {};

// The copy is 320 wide, its height scaled by the picture's ratio, and it is centred vertically:
// for 1000 × 1500 the height is 320 × 1.5 = 480 and y = (568 − 480) / 2 = 44.
TEST_P(ZoomedFrame, FillsTheScreenWidthInThePicturesProportionsCentredOnTheHeight) {
    clickImage->setImage(platform::testing::imageOfSize(GetParam().width, GetParam().height));
    clickImage->canClickIt(true);

    tapClickImage();

    ASSERT_NE(zoom(), nullptr);
    // The frame is read right after the tap, with no advance, so the end frame is set at once and
    // the growth lives only in the layer's animation.
    expectNear(enlargedCopy()->frame(), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ZoomedFrame,
    testing::Values(FrameCase{"Portrait", 1000, 1500, Rect(0, 44, 320, 480)},
                    FrameCase{"Landscape", 1500, 1000, Rect(0, 177.0 + 1.0 / 3, 320, 213.0 + 1.0 / 3)},
                    FrameCase{"TallerThanTheScreen", 500, 1000, Rect(0, -36, 320, 640)}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(ClickImageOnScreen, GrowsFromItsPlaceOverADimmingBackgroundWhileTheViewIsHidden) {
    clickImage->setImage(platform::testing::imageOfSize(1000, 1500));
    clickImage->canClickIt(true);

    tapClickImage();

    // The duration is a float; 0.3f is compared exactly.
    EXPECT_EQ(clickImage->duration(), 0.3f);
    EXPECT_EQ(clickImage->defaultRect(), Rect(20, 100, 100, 80));
    ASSERT_NE(zoom(), nullptr);
    EXPECT_EQ(zoom()->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(zoom()->backgroundColor(), UIColor::rgba(0, 0, 0, 0.5));
    EXPECT_EQ(zoom()->alpha(), 1);
    const auto* grow = enlargedCopy()->layer().animationForKey("position");
    ASSERT_NE(grow, nullptr);
    // The growth starts at the view's centre, (70, 140).
    EXPECT_EQ(grow->fromValue, platform::AnimationValue(platform::Point{70, 140}));
    // The animation stores the float duration widened to double, which is not the double 0.3.
    EXPECT_EQ(grow->duration, static_cast<double>(0.3f));
    // The view is hidden while the copy grows, and it stays hidden after the growth ends.
    EXPECT_EQ(clickImage->alpha(), 0);

    // 0.31 steps just past the 0.3 s growth.
    platform::RunLoop::main().advance(0.31);

    EXPECT_EQ(clickImage->alpha(), 0);
}

TEST_F(ClickImageOnScreen, NextTapAnywhereShrinksItBackAndShowsTheViewAgainAtItsPlace) {
    clickImage->setImage(platform::testing::imageOfSize(1500, 1000));
    clickImage->canClickIt(true);
    tapClickImage();
    platform::RunLoop::main().advance(0.31);
    const auto background = zoom();
    const auto copy = enlargedCopy();

    // (300, 20) lies on the background above the landscape copy, which spans y 177⅓ to 390⅔, so
    // the tap need not hit the copy.
    window->tap({300, 20});

    // The copy takes its original frame and the background clears straight away; only the
    // animation is still running.
    EXPECT_EQ(copy->frame(), Rect(20, 100, 100, 80));
    EXPECT_EQ(background->backgroundColor(), UIColor::rgba(0, 0, 0, 0));
    EXPECT_EQ(clickImage->alpha(), 0);
    // The background stays in the window until the shrink ends, and the view stays hidden until
    // then.
    EXPECT_EQ(background->superview(), window);

    platform::RunLoop::main().advance(0.31);

    EXPECT_EQ(clickImage->alpha(), 1);
    EXPECT_EQ(background->superview(), nullptr);
    EXPECT_EQ(zoom(), nullptr);
    EXPECT_EQ(clickImage->frame(), Rect(20, 100, 100, 80));

    // A fresh tap after closing opens a new zoom, so closing leaves the view clickable.
    tapClickImage();

    EXPECT_NE(zoom(), nullptr);
}

TEST_F(ClickImageOnScreen, AZoomWhoseViewLeftWithItsScreenStillShrinksAwayAtTheNextTap) {
    clickImage->setImage(platform::testing::imageOfSize(1500, 1000));
    clickImage->canClickIt(true);
    tapClickImage();
    platform::RunLoop::main().advance(0.31);
    // The screen goes (an answered alert leaves it) while the photo is zoomed.
    clickImage->removeFromSuperview();
    const std::weak_ptr<ClickImage> gone = clickImage;
    clickImage.reset();
    ASSERT_NE(zoom(), nullptr);

    window->tap({300, 20});
    platform::RunLoop::main().advance(0.31);

    EXPECT_EQ(zoom(), nullptr);
    // Once the zoom is gone nothing keeps the view alive.
    EXPECT_TRUE(gone.expired());
}

TEST_F(ClickImageOnScreen, CanClickItTwiceZoomsOnceForOneTap) {
    clickImage->setImage(platform::testing::imageOfSize(1500, 1000));

    clickImage->canClickIt(true);
    clickImage->canClickIt(true);
    tapClickImage();

    // Repeated canClickIt(true) adds one recognizer, and one tap gives one zoom: the root view
    // plus one background makes two window subviews.
    EXPECT_EQ(clickImage->gestureRecognizers().size(), 1u);
    EXPECT_EQ(window->subviews().size(), 2u);
}

TEST_F(ClickImageOnScreen, TappingStaysOffAfterCanClickItNo) {
    clickImage->setImage(platform::testing::imageOfSize(1000, 1500));

    clickImage->canClickIt(false);
    tapClickImage();

    EXPECT_EQ(zoom(), nullptr);
    // Off means no recognizer on the view, so the tap never reaches ClickImage.
    EXPECT_TRUE(clickImage->gestureRecognizers().empty());
    EXPECT_EQ(clickImage->alpha(), 1);
}

TEST_F(ClickImageOnScreen, TapOnAViewWithoutAPictureDoesNothing) {
    clickImage->canClickIt(true);

    tapClickImage();

    // Without a picture, a tap leaves no zoom and the view visible.
    EXPECT_EQ(zoom(), nullptr);
    EXPECT_EQ(clickImage->alpha(), 1);
}

// A screen whose view is a plain colour.
class ColouredScreen : public platform::UIViewController {
protected:
    // A solid colour gives the screen picture visible content.
    void viewDidLoad() override { view()->setBackgroundColor(UIColor::rgb(1, 0, 0)); }
};

// With a controller set, the background holds a picture of the screen under a transparent,
// full-screen copy, and the view stays visible. After the growth the controller is presented and
// the background is hidden; dismissClickView brings both layers back and shrinks them to the
// view's frame.
TEST_F(ClickImageOnScreen, SecondUseGrowsAPictureOfTheScreenAndThenPresentsItUntilDismissed) {
    clickImage->setImage(platform::testing::imageOfSize(1000, 1500));
    clickImage->canClickIt(true);
    const auto screen = std::make_shared<ColouredScreen>();
    clickImage->setClickToViewController(screen);

    tapClickImage();

    ASSERT_NE(zoom(), nullptr);
    const auto background = zoom();
    const auto copy = enlargedCopy();
    ASSERT_EQ(background->subviews().size(), 2u);
    // Index 0 is the screen picture, below the copy at index 1.
    const auto screenPicture = std::dynamic_pointer_cast<platform::UIImageView>(background->subviews()[0]);
    ASSERT_NE(screenPicture, nullptr);
    ASSERT_NE(screenPicture->image(), nullptr);
    EXPECT_EQ(screenPicture->image()->size(), (platform::Size{320, 568}));
    EXPECT_EQ(screenPicture->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(copy->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(copy->alpha(), 0);
    EXPECT_EQ(clickImage->alpha(), 1);
    // With no recognizer on the background, a tap cannot close this zoom; only dismissClickView
    // does.
    EXPECT_TRUE(background->gestureRecognizers().empty());

    // The presentation comes after 0.3 s but by 0.45 s.
    platform::RunLoop::main().advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    platform::RunLoop::main().advance(0.15);

    EXPECT_EQ(root->presentedViewController(), screen);
    EXPECT_EQ(background->alpha(), 0);

    ClickImage::dismissClickView();

    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(background->alpha(), 1);
    EXPECT_EQ(copy->alpha(), 1);
    // Both the copy and the screen picture shrink to the view's frame together.
    EXPECT_EQ(copy->frame(), Rect(20, 100, 100, 80));
    EXPECT_EQ(screenPicture->frame(), Rect(20, 100, 100, 80));

    platform::RunLoop::main().advance(0.31);

    EXPECT_EQ(background->superview(), nullptr);
}

}  // namespace
}  // namespace velorin

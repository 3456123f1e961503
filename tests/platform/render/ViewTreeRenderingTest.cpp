/*
 * Renders view trees into a window and checks the pixels that come out. Each test builds views
 * through `addView` and may change them afterwards, so each `draw()` reflects their state at that
 * moment. The window is 375×667 points with a white background. Pixel counts such as
 * `countDifferentIn` are in device pixels at scale 2, while rectangles and `at` points are in
 * points. Together the tests fix how the renderer treats hiding, alpha, corner rounding, clipping,
 * borders, transforms and bounds scrolling.
 */
#include <numbers>

#include "RenderTestSupport.h"
#include "platform/ui/UIView.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;
using testing::near;

const Rgba kRed{255, 0, 0, 255};

class ViewTreeRendering : public testing::RenderTest {
protected:
    // Adds a view to `parent`, or to the window when none is given. It returns the shared pointer
    // so the test can keep changing the view after it is in the tree.
    std::shared_ptr<UIView> addView(Rect frame, UIColor color, UIView* parent = nullptr) {
        auto view = std::make_shared<UIView>(frame);
        view->setBackgroundColor(color);
        (parent != nullptr ? *parent : static_cast<UIView&>(*window)).addSubview(view);
        return view;
    }
};

TEST_F(ViewTreeRendering, BackgroundColourFillsExactlyTheFrame) {
    const Rect frame(40, 60, 100, 50);
    addView(frame, UIColor::rgb(1, 0, 0));

    const Frame drawn = draw();

    // A tolerance of 0 means every pixel of the frame must be exactly red. The `paintedBox` check
    // then shows that nothing outside the frame was painted.
    EXPECT_EQ(drawn.countDifferentIn(frame, kRed, 0), 0);
    EXPECT_EQ(drawn.paintedBox(kWhite), frame);
}

TEST_F(ViewTreeRendering, FrameIsTheWindowAtTheScreenScale) {
    const Frame drawn = draw();

    // 375×667 points at scale 2 gives 750×1334 pixels.
    EXPECT_EQ(drawn.pixels().cols, 750);
    EXPECT_EQ(drawn.pixels().rows, 1334);
    EXPECT_EQ(drawn.at({0, 0}), kWhite);
}

TEST_F(ViewTreeRendering, HiddenWindowLeavesABlackScreen) {
    addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0));
    window->setHidden(true);

    const Frame drawn = draw();

    // Hiding the window removes everything, including the white window background, so the whole
    // screen reads as opaque black.
    EXPECT_EQ(drawn.countDifferentIn(Rect(0, 0, 375, 667), Rgba{0, 0, 0, 255}, 0), 0);
}

enum class Concealment { HiddenItself, HiddenParent, ZeroAlpha, ZeroAlphaParent };

class ConcealedViews : public ViewTreeRendering, public ::testing::WithParamInterface<Concealment> {};

// The parent is clear, so the red child is the only thing that could paint. Each concealment, on
// the child or on its parent, must leave the whole screen white.
TEST_P(ConcealedViews, PaintNothing) {
    auto parent = addView(Rect(20, 20, 200, 200), UIColor::clear());
    auto child = addView(Rect(10, 10, 50, 50), UIColor::rgb(1, 0, 0), parent.get());
    switch (GetParam()) {
    case Concealment::HiddenItself: child->setHidden(true); break;
    case Concealment::HiddenParent: parent->setHidden(true); break;
    case Concealment::ZeroAlpha: child->setAlpha(0); break;
    case Concealment::ZeroAlphaParent: parent->setAlpha(0); break;
    }

    EXPECT_EQ(draw().countDifferentIn(Rect(0, 0, 375, 667), kWhite, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ConcealedViews,
                         ::testing::Values(Concealment::HiddenItself, Concealment::HiddenParent, Concealment::ZeroAlpha,
                                           Concealment::ZeroAlphaParent));

TEST_F(ViewTreeRendering, HalfAlphaBlendsWithWhatIsBehind) {
    addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0))->setAlpha(0.5);

    // Red at 0.5 over white gives (255, 127.5, 127.5), which is within 2 of 128 per channel.
    EXPECT_TRUE(near(draw().at({50, 50}), Rgba{255, 128, 128, 255}, 2));
}

TEST_F(ViewTreeRendering, AlphaOfAViewAppliesToItsTreeAsOneLayer) {
    auto parent = addView(Rect(0, 0, 200, 100), UIColor::clear());
    addView(Rect(0, 0, 120, 100), UIColor::rgb(0, 0, 1), parent.get());
    addView(Rect(80, 0, 120, 100), UIColor::rgb(0, 0, 1), parent.get());
    parent->setAlpha(0.5);

    const Frame drawn = draw();

    // The two blue children overlap between x 80 and 120. If each child were blended alone, x=100
    // would be covered twice and come out darker than x=20. Equal pixels show the subtree is
    // flattened first and then faded once.
    EXPECT_EQ(drawn.at({100, 50}), drawn.at({20, 50}));
    EXPECT_TRUE(near(drawn.at({100, 50}), Rgba{128, 128, 255, 255}, 2));
}

TEST_F(ViewTreeRendering, CornerRadiusLeavesTheCornersToWhatIsBehind) {
    auto view = addView(Rect(100, 100, 100, 100), UIColor::rgb(1, 0, 0));
    view->setCornerRadius(30);

    const Frame drawn = draw();

    // These points lie inside the frame but outside the 30-point rounded corners, so they must
    // keep the white background.
    for (const Point corner : {Point{101, 101}, Point{198, 101}, Point{101, 198}, Point{198, 198}}) {
        EXPECT_EQ(drawn.at(corner), kWhite) << corner.x << ", " << corner.y;
    }
    EXPECT_EQ(drawn.at({150, 150}), kRed);
    EXPECT_EQ(drawn.at({150, 101}), kRed);
}

TEST_F(ViewTreeRendering, RoundedViewThatClipsAlsoRoundsItsSubviews) {
    auto view = addView(Rect(100, 100, 100, 100), UIColor::clear());
    view->setCornerRadius(30);
    view->setClipsToBounds(true);
    addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0), view.get());

    const Frame drawn = draw();

    // The red subview fills the whole parent and has no radius of its own. A white corner
    // therefore shows that the parent's rounded shape clips it.
    EXPECT_EQ(drawn.at({101, 101}), kWhite);
    EXPECT_EQ(drawn.at({150, 150}), kRed);
}

struct ClipCase {
    bool clips;
    // Number of device pixels expected to differ from white outside the parent's frame.
    int paintedOutsideParent;
};

class SubviewOverflow : public ViewTreeRendering, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SubviewOverflow, ShowsOutsideTheParentOnlyWhenItDoesNotClip) {
    const Rect parentFrame(50, 50, 100, 100);
    auto parent = addView(parentFrame, UIColor::clear());
    parent->setClipsToBounds(GetParam().clips);
    addView(Rect(50, 50, 100, 100), UIColor::rgb(1, 0, 0), parent.get());

    const Frame drawn = draw();

    // The child's frame starts at (50, 50) in the parent, so it sits at (100, 100, 100, 100) on
    // screen. Its 50×50-point overlap with the parent is 100×100 pixels, and that part is always
    // drawn.
    EXPECT_EQ(drawn.countDifferentIn(Rect(100, 100, 50, 50), kWhite), 100 * 100);
    EXPECT_EQ(drawn.countDifferentOutside(parentFrame, kWhite), GetParam().paintedOutsideParent);
}

INSTANTIATE_TEST_SUITE_P(Clipping, SubviewOverflow,
                         ::testing::Values(ClipCase{true, 0}, ClipCase{false, 3 * 100 * 100}));

TEST_F(ViewTreeRendering, BorderLiesInsideTheBoundsAboveTheSubviews) {
    auto view = addView(Rect(100, 100, 100, 100), UIColor::white());
    addView(Rect(0, 0, 100, 100), UIColor::rgb(0, 1, 0), view.get());
    view->setBorderWidth(4);
    view->setBorderColor(UIColor::rgb(1, 0, 0));

    const Frame drawn = draw();

    // The 4-point border covers x 100–104 and 196–200, so x=101 and x=198 are red. (150, 105) lies
    // just inside the border, where the green subview shows, so the border is drawn over the
    // subview only within its own width.
    EXPECT_EQ(drawn.at({101, 150}), kRed);
    EXPECT_EQ(drawn.at({198, 150}), kRed);
    EXPECT_EQ(drawn.at({150, 105}), (Rgba{0, 255, 0, 255}));
    // The border never extends past the frame.
    EXPECT_EQ(drawn.paintedBox(kWhite), Rect(100, 100, 100, 100));
}

TEST_F(ViewTreeRendering, RotatedViewPaintsWithinItsFrame) {
    auto bar = addView(Rect(100, 200, 120, 20), UIColor::rgb(1, 0, 0));
    bar->setTransform(AffineTransform::makeRotation(std::numbers::pi / 4));
    // After a transform, `frame()` is the bounding box of the rotated bar: a 120×20 bar at 45°
    // spans about (120+20)/√2 ≈ 99 points each way.
    const Rect frame = bar->frame();

    const Frame drawn = draw();
    const Rect painted = drawn.paintedBox(kWhite);

    // Half a point of slack allows for antialiasing at the edges of the bounding box.
    EXPECT_GE(painted.minX(), frame.minX() - 0.5);
    EXPECT_GE(painted.minY(), frame.minY() - 0.5);
    EXPECT_LE(painted.maxX(), frame.maxX() + 0.5);
    EXPECT_LE(painted.maxY(), frame.maxY() + 0.5);
    EXPECT_GT(painted.size.width, frame.size.width - 2);
    EXPECT_GT(painted.size.height, frame.size.height - 2);
    EXPECT_EQ(drawn.at({frame.midX(), frame.midY()}), kRed);
    // The bar crosses its bounding box diagonally and leaves the corner region empty, so a point 3
    // points in from the top-left stays white.
    EXPECT_EQ(drawn.at({frame.minX() + 3, frame.minY() + 3}), kWhite);
}

TEST_F(ViewTreeRendering, ScaledViewGrowsAroundItsAnchorPoint) {
    auto view = addView(Rect(100, 100, 50, 50), UIColor::rgb(1, 0, 0));
    // Setting the anchor point before the transform also moves where the view is drawn.
    view->setAnchorPoint({0, 0});
    view->setTransform(AffineTransform::makeScale(2, 2));

    // The anchor point keeps its place, the centre (125, 125), and the view grows away from it.
    EXPECT_EQ(draw().paintedBox(kWhite), Rect(125, 125, 100, 100));
}

TEST_F(ViewTreeRendering, ScrolledContentMovesByTheBoundsOrigin) {
    auto scroller = addView(Rect(0, 100, 375, 100), UIColor::clear());
    scroller->setClipsToBounds(true);
    addView(Rect(0, 150, 50, 50), UIColor::rgb(1, 0, 0), scroller.get());
    scroller->setBounds(Rect(0, 120, 375, 100));

    // The bounds origin y=120 shifts the content up by 120. The child at y=150 therefore lands at
    // 100 + (150 − 120) = 130 on screen, which is inside the clipped scroller.
    EXPECT_EQ(draw().paintedBox(kWhite), Rect(0, 130, 50, 50));
}

TEST_F(ViewTreeRendering, FlattenedViewPaintsNothingAndSparesItsSiblings) {
    addView(Rect(0, 0, 100, 100), UIColor::rgb(1, 0, 0))->setTransform(AffineTransform::makeScale(0, 1));
    addView(Rect(200, 200, 10, 10), UIColor::rgb(1, 0, 0));

    // A scale of 0 on x leaves the first view with no area. The sibling must still draw exactly as
    // usual.
    EXPECT_EQ(draw().paintedBox(kWhite), Rect(200, 200, 10, 10));
}

}  // namespace
}  // namespace platform

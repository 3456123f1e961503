/*
 * Checks UIView geometry: how the frame follows from centre, bounds, anchor point and transform,
 * and how setting it is taken back through the transform. It also checks how a bounds origin
 * shifts where subviews appear, and how points and rects convert between views through transforms,
 * offsets and a common ancestor. Expected values are worked out by hand from the view rectangles.
 * Comparisons use a tolerance because quarter-turn rotations leave tiny floating-point errors.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "GeometryPrinting.h"

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {
namespace {

constexpr double kPi = std::numbers::pi;

// Compares each edge within 1e-9, since a quarter turn's sine and cosine are not exactly 1 and 0
// in doubles.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

void expectPointNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// One transform case: the frame the view is built with, the anchor point and transform then
// applied, and the frame expected back.
struct FrameCase {
    const char* name;
    Rect initialFrame;
    Point anchorPoint;
    AffineTransform transform;
    Rect expectedFrame;

    friend void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }
};

class ViewFrameUnderTransform : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ViewFrameUnderTransform, IsTheBoxAroundTheTransformedBoundsAtTheAnchor) {
    const auto& param = GetParam();
    auto view = std::make_shared<UIView>(param.initialFrame);
    view->setAnchorPoint(param.anchorPoint);
    view->setTransform(param.transform);
    expectRectNear(view->frame(), param.expectedFrame);
    // The transform changes the frame only; the bounds keep the size the view was built with.
    EXPECT_EQ(view->bounds().size, param.initialFrame.size);
}

// All cases but the last start from centre (60, 45) and size 100 × 50. Doubling gives 200 × 100
// about that centre, so its corner is at (−40, −5), and a quarter turn gives 50 × 100 at (35, −5).
// With the anchor at the top left, that corner sits on the centre at (60, 45). In the last case
// the centre (30, 300) becomes the corner, and the turn lays the 480-point height along +x and the
// 60-point width upward, giving (30, 240, 480, 60).
INSTANTIATE_TEST_SUITE_P(
    Transforms, ViewFrameUnderTransform,
    ::testing::Values(
        FrameCase{"identity", {10, 20, 100, 50}, {0.5, 0.5}, {}, {10, 20, 100, 50}},
        FrameCase{"doubledAroundCentre",
                  {10, 20, 100, 50},
                  {0.5, 0.5},
                  AffineTransform::makeScale(2, 2),
                  {-40, -5, 200, 100}},
        FrameCase{"quarterTurnAroundCentre",
                  {10, 20, 100, 50},
                  {0.5, 0.5},
                  AffineTransform::makeRotation(kPi / 2),
                  {35, -5, 50, 100}},
        FrameCase{
            "translated", {10, 20, 100, 50}, {0.5, 0.5}, AffineTransform::makeTranslation(5, -5), {15, 15, 100, 50}},
        // Moving the anchor keeps the centre, so the frame moves with it: the top-left corner now
        // sits at the old centre, and the transform turns the view around that corner.
        FrameCase{"anchorAtTopLeft", {10, 20, 100, 50}, {0, 0}, {}, {60, 45, 100, 50}},
        FrameCase{
            "doubledAroundTopLeft", {10, 20, 100, 50}, {0, 0}, AffineTransform::makeScale(2, 2), {60, 45, 200, 100}},
        FrameCase{"quarterTurnBackAroundTopLeft",
                  {0, 60, 60, 480},
                  {0, 0},
                  AffineTransform::makeRotation(-kPi / 2),
                  {30, 240, 480, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewFrame, SetWithIdentityTransformMovesCentreAndResizesBounds) {
    auto view = std::make_shared<UIView>(Rect(0, 0, 10, 10));
    view->setFrame(Rect(20, 30, 100, 40));
    // The frame's midpoint (20 + 50, 30 + 20) becomes the centre, and its size becomes the bounds
    // at origin 0.
    EXPECT_EQ(view->center(), (Point{70, 50}));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 40));
    EXPECT_EQ(view->frame(), Rect(20, 30, 100, 40));
}

TEST(ViewFrame, SetUnderAScaleAroundTheCentreIsReadBackUnchanged) {
    auto view = std::make_shared<UIView>(Rect(0, 0, 10, 10));
    view->setTransform(AffineTransform::makeScale(2, 2));
    view->setFrame(Rect(0, 0, 100, 100));
    // Under a doubling transform, the 100 × 100 frame needs bounds of only 50 × 50.
    EXPECT_EQ(view->bounds().size, (Size{50, 50}));
    expectRectNear(view->frame(), Rect(0, 0, 100, 100));
}

// A strip turned a quarter turn back around its top-left corner and then given a wide, short
// frame: the frame's origin places that corner, the size is taken back through the turn, and the
// strip ends up standing on the frame's top edge.
TEST(ViewFrame, SetUnderAQuarterTurnAroundTheTopLeftPlacesTheAnchorAtTheOrigin) {
    const double width = 375;
    const double height = 667;
    auto strip = std::make_shared<UIView>(Rect(0, 60, 60, 480));
    strip->setAnchorPoint({0, 0});
    strip->setTransform(AffineTransform::makeRotation(-kPi / 2));
    // The bounds come out 80 × 375, the frame's size turned back. The turn then lays the 375 along
    // +x and the 80 upward from (0, 627), so the frame read back is (0, 547, 375, 80), not the one
    // set.
    strip->setFrame(Rect(0, height - 40, width, 80));
    EXPECT_NEAR(strip->bounds().size.width, 80, 1e-9);
    EXPECT_NEAR(strip->bounds().size.height, width, 1e-9);
    expectPointNear(strip->center(), {0, height - 40});
    expectRectNear(strip->frame(), Rect(0, height - 120, width, 80));
}

TEST(ViewFrame, BoundsOriginShiftsWhereSubviewsAppear) {
    auto top = std::make_shared<UIView>(Rect(0, 0, 375, 667));
    auto scroller = std::make_shared<UIView>(Rect(0, 0, 100, 100));
    auto content = std::make_shared<UIView>(Rect(150, 0, 100, 100));
    top->addSubview(scroller);
    scroller->addSubview(content);
    // Moving scroller's bounds origin to x 150 leaves its frame as it is but shows its content
    // from x 150. So content, placed at x 150, appears at scroller's left edge.
    scroller->setBounds(Rect(150, 0, 100, 100));
    EXPECT_EQ(scroller->frame(), Rect(0, 0, 100, 100));
    // top's origin is the point (150, 0) in scroller's content coordinates.
    EXPECT_EQ(scroller->convertPointFromView({0, 0}, top.get()), (Point{150, 0}));
    EXPECT_EQ(content->convertPointToView({10, 10}, top.get()), (Point{10, 10}));
}

// A window holding: outer (20, 30, 200, 200) → inner (10, 10, 100, 50) turned a quarter turn and
// doubled around its centre; beside it, a scroller (0, 300, 100, 100) scrolled to (40, 0).
class ViewConversion : public ::testing::Test {
protected:
    void SetUp() override {
        window->addSubview(outer);
        outer->addSubview(inner);
        inner->setTransform(AffineTransform::makeRotation(kPi / 2).scaled(2, 2));
        window->addSubview(scroller);
        scroller->setBounds(Rect(40, 0, 100, 100));
        scroller->addSubview(scrolled);
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    std::shared_ptr<UIView> outer = std::make_shared<UIView>(Rect(20, 30, 200, 200));
    std::shared_ptr<UIView> inner = std::make_shared<UIView>(Rect(10, 10, 100, 50));
    std::shared_ptr<UIView> scroller = std::make_shared<UIView>(Rect(0, 300, 100, 100));
    std::shared_ptr<UIView> scrolled = std::make_shared<UIView>(Rect(50, 10, 20, 20));
};

struct ConversionCase {
    const char* name;
    Point pointInInner;
    Point expectedInWindow;

    friend void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }
};

class ViewConversionToWindow : public ViewConversion, public ::testing::WithParamInterface<ConversionCase> {};

// inner's centre (50, 25) sits at (60, 35) in outer, (80, 65) in the window; a point (dx, dy) away
// from the centre lands at (−2·dy, 2·dx) from it.
TEST_P(ViewConversionToWindow, GoesThroughTransformsAndOffsetsAndBack) {
    const Point inWindow = inner->convertPointToView(GetParam().pointInInner, nullptr);
    expectPointNear(inWindow, GetParam().expectedInWindow);
    // Converting the window point back into inner must return the starting point, so the two
    // directions undo each other.
    expectPointNear(inner->convertPointFromView(inWindow, window.get()), GetParam().pointInInner);
}

// From the centre (80, 65), a point 10 to the right maps to 20 down, and one 10 below maps to 20
// left. The corner, (−50, −25) from the centre, maps to (+50, −100), so (130, −35).
INSTANTIATE_TEST_SUITE_P(Points, ViewConversionToWindow,
                         ::testing::Values(ConversionCase{"centre", {50, 25}, {80, 65}},
                                           ConversionCase{"rightOfCentre", {60, 25}, {80, 85}},
                                           ConversionCase{"belowCentre", {50, 35}, {60, 65}},
                                           ConversionCase{"topLeftCorner", {0, 0}, {130, -35}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewConversion, BetweenBranchesGoesThroughTheirCommonWindow) {
    // scrolled's origin is at (50, 10) in scroller's content, scrolled by 40: (10, 310) in the window.
    expectPointNear(scrolled->convertPointToView({0, 0}, nullptr), {10, 310});
    // Converting directly into inner must agree with going through the window by hand.
    expectPointNear(scrolled->convertPointToView({0, 0}, inner.get()), inner->convertPointFromView({10, 310}, nullptr));
    // scrolled's (5, 5) is (15, 315) in the window, which is (−5, 285) relative to outer's origin
    // (20, 30).
    expectPointNear(outer->convertPointFromView({5, 5}, scrolled.get()), {-5, 285});
}

TEST_F(ViewConversion, RectOfATurnedViewBecomesItsBoundingBox) {
    // The 100 × 50 bounds, turned and doubled, cover 100 × 200 around (80, 65) in the window.
    // Converted only into outer, they give exactly inner's frame.
    expectRectNear(inner->convertRectToView(inner->bounds(), nullptr), Rect(30, -35, 100, 200));
    expectRectNear(inner->convertRectToView(inner->bounds(), outer.get()), inner->frame());
}

TEST(ViewConversionOutsideWindow, GoesThroughTheTopOfTheTree) {
    auto top = std::make_shared<UIView>(Rect(100, 100, 300, 300));
    auto child = std::make_shared<UIView>(Rect(10, 20, 50, 50));
    top->addSubview(child);
    // With no window above, a nullptr target converts into the topmost view's coordinates, so
    // top's own offset of (100, 100) is not added.
    EXPECT_EQ(child->convertPointToView({1, 2}, nullptr), (Point{11, 22}));
}

}  // namespace
}  // namespace platform

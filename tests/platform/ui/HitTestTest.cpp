/*
 * Checks UIView::hitTest on a small fixed tree: which view the search returns for a point, which
 * states make a view and its subviews skipped, and how bounds and transforms limit the search.
 * Points are given in the root's coordinates with a null event, and a point outside the root
 * yields nullptr. A parameterised suite applies each skipping state to front and expects the same
 * fall-through.
 */
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "GeometryPrinting.h"

#include "platform/ui/UIView.h"

namespace platform {
namespace {

// A root (0, 0, 300, 300) holding `back` (0, 0, 100, 100) and, in front of it and overlapping,
// `front` (50, 50, 100, 100) with its own `inner` (0, 0, 20, 20).
class HitTest : public ::testing::Test {
protected:
    // front is added after back, so it lies in front where they overlap, from (50, 50) to (100,
    // 100); inner then sits at (50, 50)–(70, 70) in root coordinates.
    void SetUp() override {
        root->addSubview(back);
        root->addSubview(front);
        front->addSubview(inner);
    }

    std::shared_ptr<UIView> root = std::make_shared<UIView>(Rect(0, 0, 300, 300));
    std::shared_ptr<UIView> back = std::make_shared<UIView>(Rect(0, 0, 100, 100));
    std::shared_ptr<UIView> front = std::make_shared<UIView>(Rect(50, 50, 100, 100));
    std::shared_ptr<UIView> inner = std::make_shared<UIView>(Rect(0, 0, 20, 20));
};

TEST_F(HitTest, FindsTheDeepestFrontmostViewUnderThePoint) {
    // (10, 10) lies only in back; (60, 60) is in back, front and inner, and inner wins as the
    // deepest of the frontmost; (90, 90) is in front but past inner; (200, 200) is in the root
    // alone; (−1, 10) misses the root entirely.
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), back);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), inner);
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), front);
    EXPECT_EQ(root->hitTest({200, 200}, nullptr), root);
    EXPECT_EQ(root->hitTest({-1, 10}, nullptr), nullptr);
}

// One way to make front ignore touches, named for the generated test and for failure output.
struct SkipCase {
    const char* name;
    std::function<void(UIView&)> change;

    friend void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }
};

class HitTestSkips : public HitTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(HitTestSkips, TheViewAndEverythingInsideIt) {
    // Whatever the change, front and inner are skipped together: (60, 60) falls through to back
    // and (120, 120), outside back, to the root.
    GetParam().change(*front);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), back);
    EXPECT_EQ(root->hitTest({120, 120}, nullptr), root);
}

// Alpha 0.005 is skipped here while 0.01 is hit in the test below, so the cutoff for too faint
// lies between those two values.
INSTANTIATE_TEST_SUITE_P(States, HitTestSkips,
                         ::testing::Values(SkipCase{"hidden", [](UIView& v) { v.setHidden(true); }},
                                           SkipCase{"transparent", [](UIView& v) { v.setAlpha(0); }},
                                           SkipCase{"nearlyTransparent", [](UIView& v) { v.setAlpha(0.005); }},
                                           SkipCase{"touchesOff",
                                                    [](UIView& v) { v.setUserInteractionEnabled(false); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitTest, FaintButVisibleViewIsStillHit) {
    front->setAlpha(0.01);
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), front);
}

TEST_F(HitTest, ViewWithoutTouchesLetsThemThroughToItsSuperview) {
    // Only inner is switched off, so the search stops at front rather than skipping the whole
    // branch.
    inner->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), front);
}

TEST_F(HitTest, SubviewOutsideItsSuperviewsBoundsIsNotHit) {
    // stickingOut covers (90, 90)–(140, 140) in the root while back ends at 100; front is hidden
    // so it cannot take these points itself.
    auto stickingOut = std::make_shared<UIView>(Rect(90, 90, 50, 50));
    back->addSubview(stickingOut);
    front->setHidden(true);
    // (95, 95) is inside back and reaches the child; (120, 120) is outside back, whose subviews
    // are not searched there, so the root is returned.
    EXPECT_EQ(root->hitTest({95, 95}, nullptr), stickingOut);
    EXPECT_EQ(root->hitTest({120, 120}, nullptr), root);
}

TEST_F(HitTest, FollowsTheViewsTransform) {
    // Doubled around its centre (100, 100), front now covers (0, 0)-(200, 200); inner covers its
    // first 20 points, that is (0, 0)-(40, 40) on screen.
    front->setTransform(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(root->hitTest({30, 30}, nullptr), inner);
    // (190, 190) lies outside front's untransformed frame of (50, 50)–(150, 150), so only the
    // doubled shape can take it.
    EXPECT_EQ(root->hitTest({190, 190}, nullptr), front);
}

TEST_F(HitTest, FollowsATurnedView) {
    // A quarter turn of a 200 × 20 bar around its centre (100, 100) stands it upright.
    auto bar = std::make_shared<UIView>(Rect(0, 90, 200, 20));
    root->addSubview(bar);
    bar->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    // Upright, the bar covers x 90–110 and y 0–200, so (100, 10) hits it while (10, 100), inside
    // the unturned bar, no longer does.
    EXPECT_EQ(root->hitTest({100, 10}, nullptr), bar);
    EXPECT_NE(root->hitTest({10, 100}, nullptr), bar);
}

TEST_F(HitTest, FlattenedViewIsNeverHit) {
    // Scaling the width to zero leaves front with no area, so (100, 100) falls to the root instead
    // of front or inner.
    front->setTransform(AffineTransform::makeScale(0, 1));
    EXPECT_EQ(root->hitTest({100, 100}, nullptr), root);
}

}  // namespace
}  // namespace platform

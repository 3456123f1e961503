/*
 * Tests the 2D affine transform. It covers mapping points through identity, scale, translation and
 * rotation, the order in which concat, scaled and rotated apply their parts, inversion, and
 * mapping a rectangle to the axis-aligned box around its transformed corners.
 */
#include "platform/geometry/AffineTransform.h"

#include <numbers>

#include <gtest/gtest.h>

#include "GeometryPrinting.h"

namespace platform {
namespace {

constexpr double kPi = std::numbers::pi;

// Each coordinate is compared within 1e-9, because sin and cos of multiples of pi/2 are not
// exactly zero in floating point.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

struct ApplyCase {
    const char* name;
    AffineTransform transform;
    Point point;
    Point expected;

    // Makes gtest print a case by its name.
    friend void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }
};

class AffineTransformApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(AffineTransformApply, MapsThePoint) {
    expectNear(GetParam().transform.apply(GetParam().point), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, AffineTransformApply,
    ::testing::Values(ApplyCase{"identity", AffineTransform::identity(), {3, 4}, {3, 4}},
                      ApplyCase{"scale", AffineTransform::makeScale(2, 3), {3, 4}, {6, 12}},
                      ApplyCase{"translation", AffineTransform::makeTranslation(10, -5), {3, 4}, {13, -1}},
                      // y points down, so a positive quarter turn takes the x axis onto the y axis.
                      ApplyCase{"quarterTurnClockwise", AffineTransform::makeRotation(kPi / 2), {1, 0}, {0, 1}},
                      ApplyCase{"quarterTurnBack", AffineTransform::makeRotation(-kPi / 2), {1, 0}, {0, -1}},
                      ApplyCase{"scaleThenTranslate",
                                AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(10, 0)),
                                {1, 1},
                                {12, 2}},
                      ApplyCase{"translateThenScale",
                                AffineTransform::makeTranslation(10, 0).concat(AffineTransform::makeScale(2, 2)),
                                {1, 1},
                                {22, 2}},
                      // scaled() acts in the object's own coordinates: first the scale, then the rotation.
                      ApplyCase{"rotationScaled", AffineTransform::makeRotation(kPi / 2).scaled(2, 1), {1, 0}, {0, 2}},
                      ApplyCase{"scaleRotated", AffineTransform::makeScale(2, 1).rotated(kPi / 2), {1, 0}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AffineTransform, InverseUndoesTheTransform) {
    // Mixes a rotation, an uneven scale and a translation, so any mistake in the order of the
    // inverse would move the point.
    const auto transform =
        AffineTransform::makeRotation(0.7).scaled(2, 0.5).concat(AffineTransform::makeTranslation(30, -12));
    const auto inverse = transform.inverted();
    ASSERT_TRUE(inverse.has_value());
    expectNear(inverse->apply(transform.apply({17, -4})), {17, -4});
    expectNear(transform.concat(*inverse).apply({5, 6}), {5, 6});
}

// A zero x scale flattens the plane onto a line, so no inverse exists and inverted() is empty.
TEST(AffineTransform, ZeroScaleHasNoInverse) { EXPECT_FALSE(AffineTransform::makeScale(0, 1).inverted().has_value()); }

TEST(AffineTransform, RectMapsToTheBoundingBoxOfItsCorners) {
    // Turning the 10 by 10 square by pi/4 about the origin moves its corners to (0,0),
    // (7.07,7.07), (-7.07,7.07) and (0,14.14). The box therefore starts at x = -diagonal/2 and y =
    // 0 and is one diagonal wide and one diagonal high.
    const Rect box = AffineTransform::makeRotation(kPi / 4).apply(Rect(0, 0, 10, 10));
    const double diagonal = 10 * std::numbers::sqrt2;
    EXPECT_NEAR(box.minX(), -diagonal / 2, 1e-9);
    EXPECT_NEAR(box.minY(), 0, 1e-9);
    EXPECT_NEAR(box.size.width, diagonal, 1e-9);
    EXPECT_NEAR(box.size.height, diagonal, 1e-9);
}

}  // namespace
}  // namespace platform

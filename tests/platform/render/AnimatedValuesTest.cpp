/*
 * Checks the value interpolation and key-path access that animations rely on. Plain values are
 * expected to blend in a straight line. Affine transforms are expected to blend by their rotation,
 * scale and translation parts, and a 3D transform to be flattened to an affine one first. The
 * key-path tests set a value on a presented appearance and read it back through the same path.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "platform/render/AnimatedValues.h"
#include "platform/ui/GeometryPrinting.h"

namespace platform {
namespace {

constexpr double kPi = std::numbers::pi;

// Compares all six matrix entries within 1e-9, since rotations built from pi are not exact.
void expectNear(const AffineTransform& actual, const AffineTransform& expected) {
    EXPECT_NEAR(actual.a, expected.a, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.c, expected.c, 1e-9);
    EXPECT_NEAR(actual.d, expected.d, 1e-9);
    EXPECT_NEAR(actual.tx, expected.tx, 1e-9);
    EXPECT_NEAR(actual.ty, expected.ty, 1e-9);
}

// std::get throws std::bad_variant_access if interpolation returned anything other than an affine
// transform.
AffineTransform transformOf(const AnimationValue& value) { return std::get<AffineTransform>(value); }

TEST(AnimatedValues, NumbersPointsRectsAndColoursMoveInAStraightLine) {
    // 1 + (3 - 1) * 0.25 = 1.5. The rect case halves each origin and size component: (5, 10, 20,
    // 30).
    EXPECT_DOUBLE_EQ(std::get<double>(interpolate(1.0, 3.0, 0.25)), 1.5);
    EXPECT_EQ(std::get<Point>(interpolate(Point{0, 10}, Point{100, 20}, 0.5)), (Point{50, 15}));
    EXPECT_EQ(std::get<Rect>(interpolate(Rect(0, 0, 10, 10), Rect(10, 20, 30, 50), 0.5)), Rect(5, 10, 20, 30));
    EXPECT_EQ(std::get<UIColor>(interpolate(UIColor::black(), UIColor::white(), 0.5)), UIColor::colorWithWhite(0.5, 1));
}

TEST(AnimatedValues, RotationTurnsThroughTheAngleRatherThanShrinking) {
    // Averaging the matrix entries would scale the result by about 0.71; the expected result is a
    // pure rotation by pi/4.
    const auto halfway = transformOf(interpolate(AffineTransform::identity(), AffineTransform::makeRotation(kPi / 2), 0.5));
    expectNear(halfway, AffineTransform::makeRotation(kPi / 4));
}

TEST(AnimatedValues, RotationTakesTheShortWayRound) {
    // From 0.9 pi to -0.9 pi the short way crosses pi in 0.2 pi, so halfway is pi. The long way
    // would pass through 0.
    const auto halfway = transformOf(
        interpolate(AffineTransform::makeRotation(kPi * 0.9), AffineTransform::makeRotation(-kPi * 0.9), 0.5));
    expectNear(halfway, AffineTransform::makeRotation(kPi));
}

TEST(AnimatedValues, ScaleAndTranslationMoveTogether) {
    const AffineTransform moved{3, 0, 0, 5, 100, -40};
    const auto halfway = transformOf(interpolate(AffineTransform::identity(), moved, 0.5));
    // Scales 1 to 3 and 1 to 5 halve to 2 and 3, and the translation halves to (50, -20).
    expectNear(halfway, AffineTransform{2, 0, 0, 3, 50, -20});
}

TEST(AnimatedValues, ThreeDimensionalTransformIsFlattenedAgainstAnAffineOne) {
    const auto halfway = transformOf(interpolate(AffineTransform::identity(), CATransform3DMakeRotation(kPi / 2, 0, 0, 1), 0.5));
    expectNear(halfway, AffineTransform::makeRotation(kPi / 4));
}

struct KeyPathCase {
    const char* keyPath;
    AnimationValue value;
    // What the appearance shows afterwards, read back through the key path.
    AnimationValue readBack;
};

class KeyPaths : public ::testing::TestWithParam<KeyPathCase> {};

TEST_P(KeyPaths, SetTheNamedPropertyAndReadItBack) {
    PresentedAppearance look;
    look.center = {10, 20};
    look.bounds = Rect(0, 0, 100, 50);
    look.transform = AffineTransform::makeScale(2, 2);

    setValueForKeyPath(look, GetParam().keyPath, GetParam().value);

    const AnimationValue read = valueForKeyPath(look, GetParam().keyPath);
    // Numbers compare with a tolerance, since transform parts are read back out of a matrix.
    if (const auto* number = std::get_if<double>(&GetParam().readBack)) {
        EXPECT_NEAR(std::get<double>(read), *number, 1e-9);
    } else {
        EXPECT_EQ(read, GetParam().readBack);
    }
}

// The last case gives opacity a Point and expects opacity to read 1.0 afterwards, so a value of
// the wrong type is not stored.
INSTANTIATE_TEST_SUITE_P(
    Paths, KeyPaths,
    ::testing::Values(KeyPathCase{"position", Point{5, 6}, Point{5, 6}}, KeyPathCase{"position.x", 7.0, 7.0},
                      KeyPathCase{"bounds.size", Size{3, 4}, Size{3, 4}}, KeyPathCase{"opacity", 0.25, 0.25},
                      KeyPathCase{"backgroundColor", UIColor::white(), UIColor::white()},
                      KeyPathCase{"transform.rotation.z", 1.0, 1.0}, KeyPathCase{"transform.scale", 0.5, 0.5},
                      KeyPathCase{"transform.translation.x", 30.0, 30.0},
                      KeyPathCase{"opacity", Point{1, 1}, 1.0}));

TEST(AnimatedValues, TransformSubKeyKeepsTheOtherParts) {
    PresentedAppearance look;
    look.transform = AffineTransform::makeScale(2, 2);

    // Only the rotation part changes; the expected matrix keeps the scale of 2.
    setValueForKeyPath(look, "transform.rotation", kPi / 2);

    expectNear(look.transform, AffineTransform::makeRotation(kPi / 2).concat(AffineTransform::makeScale(2, 2)));
}

TEST(AnimatedValues, UnknownKeyPathReadsAsEmpty) {
    // An unsupported key path reads as std::monostate.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(valueForKeyPath(PresentedAppearance{}, "contents")));
}

}  // namespace
}  // namespace platform

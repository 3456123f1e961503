#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/geometry/Geometry.h"

namespace platform {

// A 2-D affine transform acting on points as row vectors:
//   x' = a·x + c·y + tx,   y' = b·x + d·y + ty.
// With y pointing down, a positive rotation angle turns clockwise on screen.
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform makeRotation(double angle) {
        const double cosine = std::cos(angle);
        const double sine = std::sin(angle);
        return {cosine, sine, -sine, cosine, 0, 0};
    }

    bool isIdentity() const { return *this == identity(); }

    // This transform first, then `then`.
    AffineTransform concat(const AffineTransform& then) const {
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }

    // The scale, rotation or translation applied before this transform, in the transformed
    // object's own coordinates (as a view's "scale the current transform" does).
    AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform rotated(double angle) const { return makeRotation(angle).concat(*this); }
    AffineTransform translated(double x, double y) const { return makeTranslation(x, y).concat(*this); }

    // Nothing for a transform that flattens the plane (a zero scale).
    std::optional<AffineTransform> inverted() const {
        const double determinant = a * d - b * c;
        if (determinant == 0 || !std::isfinite(determinant)) {
            return std::nullopt;
        }
        return AffineTransform{d / determinant,
                               -b / determinant,
                               -c / determinant,
                               a / determinant,
                               (c * ty - d * tx) / determinant,
                               (b * tx - a * ty) / determinant};
    }

    Point apply(Point point) const { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }

    // The linear part only: how a displacement or a size's sides are turned and stretched.
    Point applyToVector(Point vector) const { return {a * vector.x + c * vector.y, b * vector.x + d * vector.y}; }

    // The smallest upright rectangle holding the transformed corners.
    Rect apply(const Rect& rect) const {
        const Point corners[] = {apply(rect.origin), apply(Point{rect.maxX(), rect.minY()}),
                                 apply(Point{rect.minX(), rect.maxY()}), apply(Point{rect.maxX(), rect.maxY()})};
        double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const Point& corner : corners) {
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform

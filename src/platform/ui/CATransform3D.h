#pragma once

#include <array>
#include <cmath>

namespace platform {

// A 4 × 4 transform of layer space, rows acting on row vectors as the platform's layers use them.
struct CATransform3D {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static CATransform3D identity() { return {}; }
    friend bool operator==(const CATransform3D&, const CATransform3D&) = default;
};

inline CATransform3D CATransform3DMakeScale(double sx, double sy, double sz) {
    return {{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1}};
}

// A turn by `angle` radians about the axis (x, y, z); an axis of length zero gives the identity.
inline CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return CATransform3D::identity();
    }
    x /= length;
    y /= length;
    z /= length;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double rest = 1 - cosine;
    return {{x * x * rest + cosine, x * y * rest + z * sine, x * z * rest - y * sine, 0,
             y * x * rest - z * sine, y * y * rest + cosine, y * z * rest + x * sine, 0,
             z * x * rest + y * sine, z * y * rest - x * sine, z * z * rest + cosine, 0,
             0, 0, 0, 1}};
}

}  // namespace platform

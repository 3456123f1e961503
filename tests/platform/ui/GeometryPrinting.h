/*
 * Lets GoogleTest print Point, Size and Rect readably in failure messages, found by
 * argument-dependent lookup in namespace platform; a rect prints as origin then size.
 */
#pragma once

#include <ostream>

#include "platform/geometry/Geometry.h"

// Readable geometry in test failure messages.
namespace platform {

inline void PrintTo(const Point& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }

inline void PrintTo(const Size& size, std::ostream* out) { *out << size.width << " × " << size.height; }

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.minX() << ", " << rect.minY() << ", " << rect.size.width << ", " << rect.size.height << ")";
}

}  // namespace platform

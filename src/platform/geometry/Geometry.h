/*
 * Plain value types for layout. A rectangle is an origin plus a size, with edges and centre
 * derived from those two, and all three types compare member by member.
 */
#pragma once

namespace platform {

// Points, sizes and rectangles in points (not pixels), with the origin at the top left.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    Rect(Point origin, Size size) : origin(origin), size(size) {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    // The rectangle is half-open: left and top edges belong to it, right and bottom do not. So
    // Rect(0,0,10,10) holds (0,0) but not (10,5). A rectangle with zero or negative width or
    // height holds no point.
    bool contains(Point point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform

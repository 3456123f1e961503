/*
 * A plain value type for an RGBA colour, with named constructors. Components are not clamped, and
 * equality compares all four exactly.
 */
#pragma once

#include <cstdint>

namespace platform {

// A colour as red, green, blue and alpha components from 0 to 1.
struct UIColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    // A default-constructed colour equals clear().
    double alpha = 0;

    static UIColor clear() { return {0, 0, 0, 0}; }
    static UIColor black() { return {0, 0, 0, 1}; }
    static UIColor white() { return {1, 1, 1, 1}; }
    static UIColor gray() { return {0.5, 0.5, 0.5, 1}; }
    static UIColor lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static UIColor darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static UIColor colorWithWhite(double white, double alpha) { return {white, white, white, alpha}; }
    static UIColor rgb(double red, double green, double blue) { return {red, green, blue, 1}; }
    static UIColor rgba(double red, double green, double blue, double alpha) { return {red, green, blue, alpha}; }
    // 0xRRGGBB.
    static UIColor hex(std::uint32_t rgb, double alpha = 1) {
        // 0xFF8000 gives red 1, green 128/255 (about 0.502) and blue 0; bits above the low 24 are
        // ignored.
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
    }

    // Keeps red, green and blue, replacing only alpha.
    UIColor withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }

    friend bool operator==(const UIColor&, const UIColor&) = default;
};

}  // namespace platform

#pragma once

namespace platform {

// The system font at a size in points, regular or bold. Text is measured and drawn by the renderer.
struct UIFont {
    double pointSize = 17;
    bool bold = false;

    static UIFont systemFontOfSize(double size) { return {size, false}; }
    static UIFont boldSystemFontOfSize(double size) { return {size, true}; }

    friend bool operator==(const UIFont&, const UIFont&) = default;
};

}  // namespace platform

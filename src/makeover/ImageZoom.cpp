/*
 * Clamps each step of the result image's pinch, pan and double tap so that its width stays within
 * bounds and the normal frame stays covered; every function reads only the current and normal
 * frames and returns a scale or translation for the caller to apply.
 */
#include "makeover/ImageZoom.h"

#include <cmath>

namespace velorin {

// The upper bound is checked last, so it wins if largestWidth is below the normal width. Example:
// normal 320, frame 640, largest 1280: scale 0.4 gives 256, raised to 0.5; scale 3 gives 1920,
// lowered to 2.
double pinchStepScale(double scale, const platform::Rect& frame, const platform::Rect& normal, double largestWidth) {
    const double width = frame.size.width;
    if (scale * width < normal.size.width) {
        scale = normal.size.width / width;
    }
    if (scale * width > largestWidth) {
        scale = largestWidth / width;
    }
    return scale;
}

bool uncoversNormalFrame(const platform::Rect& frame, const platform::Rect& normal) {
    return frame.origin.x > 0 || frame.origin.y > 0 || frame.maxX() < normal.size.width ||
           frame.maxY() < normal.size.height;
}

// Each axis is clamped on its own, and its far-edge check runs second, so it wins for an image
// smaller than the normal frame. Example: x -100, width 640, normal 320, translation 150 would
// leave x at 50; it becomes 100, putting the left edge at 0.
platform::Point panStepTranslation(platform::Point translation, const platform::Rect& frame,
                                   const platform::Rect& normal) {
    const double x = frame.origin.x;
    const double y = frame.origin.y;
    const double w = frame.size.width;
    const double h = frame.size.height;
    if (x + translation.x > 0) {
        translation.x = -x;
    }
    if (x + w + translation.x < normal.size.width) {
        translation.x = normal.size.width - x - w;
    }
    if (y + translation.y > 0) {
        translation.y = -y;
    }
    if (y + h + translation.y < normal.size.height) {
        translation.y = normal.size.height - y - h;
    }
    return translation;
}

// Width 320 at normal 320 gives 2.0; width 640 gives 0.5.
double doubleTapScale(const platform::Rect& frame, const platform::Rect& normal) {
    // A pinch back to the normal width may land a rounding error away from it.
    constexpr double kSameWidth = 1e-6;
    return std::abs(frame.size.width - normal.size.width) < kSameWidth ? 2.0 : normal.size.width / frame.size.width;
}

}  // namespace velorin

/*
 * Clamps sticker moves and pinch scales to the popup's limits; stickerCrossesEdge tests a frame
 * with the same 30 % and 70 % fractions.
 */
#include "makeover/StickerLimits.h"

namespace velorin {

namespace {

// The 70 % point must not pass the far edge, and the 30 % point must not fall below 0.
constexpr double kInside = 0.7;
constexpr double kOutside = 0.3;

}  // namespace

double stickerMove(double translation, double origin, double length, double limit) {
    if (translation + origin + kInside * length > limit) {
        translation = limit - origin - kInside * length;
    }
    // Example: origin 10, length 100 and translation -60 give -60 + 10 + 30 = -20 < 0, so the
    // translation becomes -30 - 10 = -40, which puts the origin at -30.
    if (translation + origin + kOutside * length < 0) {
        translation = -kOutside * length - origin;
    }
    return translation;
}

platform::Point stickerMove(platform::Point translation, const platform::Rect& frame, platform::Size popup) {
    return {stickerMove(translation.x, frame.minX(), frame.size.width, popup.width),
            stickerMove(translation.y, frame.minY(), frame.size.height, popup.height)};
}

double stickerScale(double scale, double width, double loadedWidth, double largestWidth) {
    if (scale * width < 0.5 * loadedWidth) {
        scale = 0.5 * loadedWidth / width;
    }
    if (scale * width > largestWidth) {
        scale = largestWidth / width;
    }
    return scale;
}

bool stickerCrossesEdge(const platform::Rect& frame, platform::Size popup) {
    return frame.minX() + kInside * frame.size.width > popup.width || frame.minX() + kOutside * frame.size.width < 0 ||
           frame.minY() + kInside * frame.size.height > popup.height || frame.minY() + kOutside * frame.size.height < 0;
}

}  // namespace velorin

#pragma once

#include "platform/geometry/Geometry.h"

namespace velorin {

// The result image's zoom: its width stays between the normal frame's and the zoom bound's, and the
// image always covers the normal frame, which starts at the screen's top left corner. `frame` is the
// image view's frame now, `normal` its frame at normal size.

// The scale a pinch step applies: the recognizer's scale, raised so that the width stays at least
// the normal width, then lowered so that it stays at most `largestWidth`.
double pinchStepScale(double scale, const platform::Rect& frame, const platform::Rect& normal, double largestWidth);

// Whether the frame leaves part of the normal frame uncovered, so the image must be centred again.
bool uncoversNormalFrame(const platform::Rect& frame, const platform::Rect& normal);

// The part of a pan's translation that keeps the normal frame covered.
platform::Point panStepTranslation(platform::Point translation, const platform::Rect& frame,
                                   const platform::Rect& normal);

// A double tap doubles an image at the normal width and brings any other back to it.
double doubleTapScale(const platform::Rect& frame, const platform::Rect& normal);

}  // namespace velorin

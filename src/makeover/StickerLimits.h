#pragma once

#include "platform/geometry/Geometry.h"

namespace velorin {

// How far the popup's sticker may go. F is the sticker's frame (the box around it when it is scaled
// or turned) and V the size of the popup; at most 30 % of the sticker may lie beyond any edge.

// A move of `translation` along one axis, cut so that the far edge test (70 % of the length inside
// the limit) holds, then the near edge test (30 % beyond 0); the near edge wins when both cannot.
double stickerMove(double translation, double origin, double length, double limit);
platform::Point stickerMove(platform::Point translation, const platform::Rect& frame, platform::Size popup);

// A pinch's scale, cut so that the frame's width stays between half the loaded width and the
// largest width.
double stickerScale(double scale, double width, double loadedWidth, double largestWidth);

// Whether more than 30 % of the sticker lies beyond some edge of the popup.
bool stickerCrossesEdge(const platform::Rect& frame, platform::Size popup);

}  // namespace velorin

#pragma once

#include <cstdint>

#include "platform/image/UIImage.h"

namespace velorin {

// Redraws photos. Each operation draws the source's stored pixels, without regard to its
// orientation flag, into a new canvas as many pixels wide and high as the canvas is in points, and
// returns an image of scale 1 with the Up orientation; nothing when no canvas can be made (a null
// image, or a canvas less than a pixel wide or high).
class ToolEntity {
public:
    // The picture as it is shown, with upright pixels; the very same image when it is Up already.
    static platform::UIImagePtr fixOrientation(const platform::UIImagePtr& image);

    // Left and right swapped.
    static platform::UIImagePtr imgVerticalMirror(const platform::UIImagePtr& image);

    // By the orientation value: 1 (down) half a turn, 2 (left) a quarter turn counter-clockwise,
    // 3 (right) a quarter turn clockwise; any other value an unchanged copy.
    static platform::UIImagePtr image(const platform::UIImagePtr& image, std::int64_t rotation);
};

}  // namespace velorin

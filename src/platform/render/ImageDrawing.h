#pragma once

#include "platform/geometry/Geometry.h"
#include "platform/image/UIImage.h"
#include "platform/render/DrawContext.h"

namespace platform {

// Draws the whole image stretched into `rect` (user space).
void drawImage(DrawContext& context, const UIImagePtr& image, const Rect& rect);

}  // namespace platform

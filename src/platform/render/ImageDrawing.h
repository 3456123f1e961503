#pragma once

#include "platform/geometry/Geometry.h"
#include "platform/image/UIImage.h"
#include "platform/render/DrawContext.h"

namespace platform {

// Draws the whole image stretched into `rect` (user space).
void drawImage(DrawContext& context, const UIImagePtr& image, const Rect& rect);

// Whether drawImage, under the present matrix, paints every device pixel inside `rect` fully
// opaque: the image has no translucent pixel and lands upright, where it is drawn from its own
// pixels, stretched or padded at the edges, never blended with a transparent surround.
bool drawsOpaquely(DrawContext& context, const UIImagePtr& image, const Rect& rect);

}  // namespace platform

#pragma once

#include <vector>

#include "platform/render/DeviceRegionCache.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/UIView.h"

namespace platform {

// The frontmost view of the tree whose own drawing (its background colour, or an opaque image it
// shows) paints every pixel of the `width` × `height` target fully opaque, as the tree is presented
// at the context's moment: whatever is drawn before it, the clearing of the target included, is
// hidden by it and need not be drawn. Null when no view is known to. The context's Cairo state
// maps the root's superview to the device; it is left as it was found.
const UIView* frontmostOpaqueCover(const UIView& root, DrawContext& context, int width, int height);

// The device pixels the view's own drawing (its background colour, or an opaque image it shows)
// certainly paints fully opaque, as it is presented at the context's moment; empty when none is
// known. The context's Cairo state maps the view's superview to the device; it is left as it was.
DeviceRect opaquelyPaintedPixels(const UIView& view, DrawContext& context);

// The device pixels the rectangle covers, when its edges lie on the pixel grid of an upright
// transform; empty otherwise.
DeviceRect pixelAlignedRect(cairo_t* cairo, const Rect& rect);

// What is left of the rectangle once the holes are cut out of it, as rectangles.
std::vector<DeviceRect> uncoveredParts(const DeviceRect& whole, const std::vector<DeviceRect>& holes);

}  // namespace platform

#pragma once

#include "platform/render/DrawContext.h"
#include "platform/ui/UIView.h"

namespace platform {

// The frontmost view of the tree whose own drawing (its background colour, or an opaque image it
// shows) paints every pixel of the `width` × `height` target fully opaque, as the tree is presented
// at the context's moment: whatever is drawn before it, the clearing of the target included, is
// hidden by it and need not be drawn. Null when no view is known to. The context's Cairo state
// maps the root's superview to the device; it is left as it was found.
const UIView* frontmostOpaqueCover(const UIView& root, DrawContext& context, int width, int height);

}  // namespace platform

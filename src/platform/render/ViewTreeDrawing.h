#pragma once

#include "platform/render/DrawContext.h"
#include "platform/render/PresentedAppearance.h"
#include "platform/ui/UIView.h"

namespace platform {

// Draws the view and everything inside it, in the coordinates of its superview (the current user
// space of the context's Cairo state): background, its own content, the subviews back to front,
// then the border, all at the view's alpha and clipped to its (rounded) bounds when it clips.
// Until the context's cover is reached, what lies beneath it is left out.
void drawViewTree(const UIView& view, DrawContext& context);

// Whether a view under the transform can be seen: one that flattens the view (or is not a number)
// leaves nothing to see, and Cairo would refuse it for good.
bool isDrawable(const AffineTransform& transform);

// Moves the Cairo state's user space from the view's superview to the view's bounds.
void moveIntoBounds(cairo_t* cairo, const PresentedAppearance& look);

}  // namespace platform

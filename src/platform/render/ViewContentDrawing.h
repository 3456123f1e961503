#pragma once

#include "platform/geometry/Geometry.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/UIView.h"

namespace platform {

// What a view of a particular class draws itself, in its bounds' coordinates (`bounds` are the
// presented ones, which differ from the model's while an animation runs). Plain views draw nothing
// of their own.
void drawContentBehindBackground(const UIView& view, const Rect& bounds, DrawContext& context);
void drawContentBelowSubviews(const UIView& view, const Rect& bounds, DrawContext& context);
void drawContentAboveSubviews(const UIView& view, const Rect& bounds, DrawContext& context);

}  // namespace platform

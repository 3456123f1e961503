#pragma once

#include <functional>
#include <optional>

#include "platform/render/DrawContext.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

namespace platform {

struct ActiveTransition {
    const CALayer* layer = nullptr;
    const CALayer::RunningAnimation* record = nullptr;
    // 0 (all old content) to 1 (all new), through the timing curve.
    double progress = 0;
};

// The latest transition record of the view's layer that has an effect at `now`.
std::optional<ActiveTransition> activeTransition(const UIView& view, TimePoint now);

// Draws a layer's change of content: the old content is the picture the previous frame showed in
// the layer's place, taken when the transition is first drawn; `drawNewContent` draws the layer as
// the model has it. "push" slides the old content out as the new slides in, "moveIn" slides the
// new over the old, "reveal" slides the old away off the new, "fade" (and any other type)
// cross-fades; the subtype names the side the new content comes from ("fromRight" by default).
// Both are clipped to the bounds.
void drawTransition(const ActiveTransition& transition, const Rect& bounds, DrawContext& context,
                    const std::function<void()>& drawNewContent);

}  // namespace platform

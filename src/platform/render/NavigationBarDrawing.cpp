#include "platform/render/ContentDrawers.h"
#include "platform/render/Shapes.h"
#include "platform/ui/UINavigationBar.h"

namespace platform {

// The hairline under the bar that sets it off from the screen below.
void drawNavigationBarShadow(const UINavigationBar&, const Rect& bounds, DrawContext& context) {
    const double thickness = 1 / context.scale;
    fillRoundedRect(context, Rect(bounds.minX(), bounds.maxY() - thickness, bounds.size.width, thickness), 0,
                    UIColor::rgba(0, 0, 0, 0.3));
}

}  // namespace platform

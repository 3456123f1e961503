/*
 * Draws a UIImageView's image and reports where it paints fully opaquely. Both start from the
 * rectangle the view gives for its model bounds, scaled and moved to the bounds being drawn, which
 * differ from the model while the bounds animate.
 */
#include "platform/render/ContentDrawers.h"
#include "platform/render/ImageDrawing.h"
#include "platform/ui/UIImageView.h"

namespace platform {
namespace {

// While the bounds animate, the image keeps its place relative to them.
Rect followBounds(const Rect& placed, const Rect& model, const Rect& presented) {
    // Unanimated bounds, or model bounds without size, keep the placement as is; this also avoids
    // dividing by zero.
    if (model == presented || model.size.width <= 0 || model.size.height <= 0) {
        return placed;
    }
    // For example, with model bounds at x 0 and 100 wide, presented bounds at x 0 and 200 wide,
    // and an image placed at x 10 and 50 wide, the result is x 20 and 100 wide.
    const double sx = presented.size.width / model.size.width;
    const double sy = presented.size.height / model.size.height;
    return {presented.minX() + (placed.minX() - model.minX()) * sx, presented.minY() + (placed.minY() - model.minY()) * sy,
            placed.size.width * sx, placed.size.height * sy};
}

Rect imageRect(const UIImageView& view, const Rect& bounds) {
    return followBounds(view.imageRectInBounds(), view.bounds(), bounds);
}

}  // namespace

void drawImageViewContent(const UIImageView& view, const Rect& bounds, DrawContext& context) {
    const Rect placed = imageRect(view, bounds);
    if (placed.size.width <= 0 || placed.size.height <= 0) {
        return;
    }
    drawImage(context, view.displayedImage(), placed);
}

std::optional<Rect> opaqueImageViewContent(const UIImageView& view, const Rect& bounds, DrawContext& context) {
    const Rect placed = imageRect(view, bounds);
    if (!drawsOpaquely(context, view.displayedImage(), placed)) {
        return std::nullopt;
    }
    return placed;
}

}  // namespace platform

/*
 * Draws a view hierarchy with Cairo. drawViewTree skips hidden, fully transparent or flattened
 * views, moves the user space into the view's bounds and wraps a translucent view in a group
 * painted at its alpha. drawLayer then draws the background, the view's own content, the subviews
 * recursively and the border, clipping inside a save/restore. The shared DrawContext changes along
 * the walk: reaching stopAt ends all further drawing, and while a cover is set only the cover's
 * ancestors are entered, without their backgrounds or content below subviews, until the cover
 * itself clears it.
 */
#include "platform/render/ViewTreeDrawing.h"

#include <cmath>
#include <optional>
#include <vector>

#include "platform/render/LayerTransitions.h"
#include "platform/render/OpaqueCover.h"
#include "platform/render/PresentedAppearance.h"
#include "platform/render/Shapes.h"
#include "platform/render/ViewContentDrawing.h"

namespace platform {
namespace {

bool clipIsEmpty(cairo_t* cairo) {
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cairo, &left, &top, &right, &bottom);
    // An empty clip means nothing inside a clipping view can show, so drawLayer skips its content
    // and subviews.
    return right <= left || bottom <= top;
}

// A layer's border lies inside its bounds, above its content and sublayers.
void drawBorder(DrawContext& context, const PresentedAppearance& look) {
    const Rect& bounds = look.bounds;
    const double width = look.borderWidth;
    const UIColor color = look.borderColor;
    if (width <= 0 || color.alpha <= 0) {
        return;
    }
    // The stroke is centred on a rectangle inset by half its width, so all of it lies inside the
    // bounds: bounds 0,0,100,40 with width 4 give 2,2,96,36 and a corner radius 2 smaller.
    const Rect inset(bounds.minX() + width / 2, bounds.minY() + width / 2, bounds.size.width - width,
                     bounds.size.height - width);
    // A border wider than the bounds leaves a negative inset, and no border is drawn.
    if (inset.size.width < 0 || inset.size.height < 0) {
        return;
    }
    drawOutline(context, ShapeOutline::roundedRect(inset, look.cornerRadius - width / 2, width), color);
}

// The pixels of an opaque, square-cornered background on the pixel grid that no subview paints over
// opaquely; none when it is not such a background or nothing covers it.
std::optional<std::vector<DeviceRect>> uncoveredBackground(const UIView& view, const PresentedAppearance& look,
                                                           DrawContext& context) {
    // When stopAt is set, later subviews may not be drawn, so their opaque paint cannot be counted
    // on.
    if (look.backgroundColor.alpha < 1 || look.cornerRadius > 0 || context.stopAt != nullptr) {
        return std::nullopt;
    }
    const DeviceRect background = pixelAlignedRect(context.cairo, look.bounds);
    if (background.isEmpty()) {
        return std::nullopt;
    }
    std::vector<DeviceRect> covered;
    for (const auto& subview : view.subviews()) {
        const DeviceRect painted = opaquelyPaintedPixels(*subview, context);
        if (!painted.isEmpty()) {
            covered.push_back(painted);
        }
    }
    // Returning nullopt means fill normally; an empty vector from uncoveredParts means subviews
    // cover every pixel.
    if (covered.empty()) {
        return std::nullopt;
    }
    return uncoveredParts(background, covered);
}

// Pixels that opaque subviews paint over anyway are not filled first.
void drawBackground(const UIView& view, const PresentedAppearance& look, DrawContext& context) {
    const auto uncovered = uncoveredBackground(view, look, context);
    if (!uncovered) {
        fillRoundedRect(context, look.bounds, look.cornerRadius, look.backgroundColor);
        return;
    }
    if (uncovered->empty()) {
        return;
    }
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    // The uncovered parts are in device pixels, so they are filled under the identity matrix as
    // one path.
    cairo_identity_matrix(cairo);
    for (const DeviceRect& part : *uncovered) {
        cairo_rectangle(cairo, part.x, part.y, part.width, part.height);
    }
    setSourceColor(cairo, look.backgroundColor);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

bool holdsCover(const UIView& view, const UIView& cover) {
    // The view holds the cover only when it is a strict ancestor of it.
    for (auto ancestor = cover.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor.get() == &view) {
            return true;
        }
    }
    return false;
}

// What a view holding the cover draws below its subviews lies beneath the cover.
void drawLayer(const UIView& view, const PresentedAppearance& look, DrawContext& context) {
    cairo_t* cairo = context.cairo;
    const Rect& bounds = look.bounds;
    // While a cover is pending, drawViewTree only lets the cover's ancestors reach here, and their
    // background and content below subviews lie beneath the cover.
    const bool beneathCover = context.cover != nullptr;
    if (!beneathCover) {
        drawContentBehindBackground(view, bounds, context);
        drawBackground(view, look, context);
    }
    cairo_save(cairo);
    if (view.clipsToBounds()) {
        addRoundedRect(cairo, bounds, look.cornerRadius);
        cairo_clip(cairo);
    }
    // The save/restore keeps this clip off the border, which is drawn after the restore.
    if (!view.clipsToBounds() || !clipIsEmpty(cairo)) {
        if (!beneathCover) {
            drawContentBelowSubviews(view, bounds, context);
        }
        for (const auto& subview : view.subviews()) {
            drawViewTree(*subview, context);
        }
        // Drawn even beneath a cover: it lies over the subviews, and the cover may have been
        // cleared while they were drawn.
        drawContentAboveSubviews(view, bounds, context);
    }
    cairo_restore(cairo);
    drawBorder(context, look);
}

}  // namespace

bool isDrawable(const AffineTransform& transform) {
    // The determinant of the linear part is zero when the view collapses onto a line or point, as
    // with an x scale of 0.
    const double determinant = transform.a * transform.d - transform.b * transform.c;
    return determinant != 0 && std::isfinite(determinant) && std::isfinite(transform.tx) && std::isfinite(transform.ty);
}

void moveIntoBounds(cairo_t* cairo, const PresentedAppearance& look) {
    // The centre moves into place, then the transform turns and scales about it, then the anchor
    // point of the bounds is shifted onto it: bounds 0,0,100,50 with anchor 0.5,0.5 shift by
    // -50,-25.
    cairo_translate(cairo, look.center.x, look.center.y);
    const AffineTransform& t = look.transform;
    const cairo_matrix_t matrix{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cairo, &matrix);
    cairo_translate(cairo, -look.anchorPoint.x * look.bounds.size.width - look.bounds.origin.x,
                    -look.anchorPoint.y * look.bounds.size.height - look.bounds.origin.y);
}

void drawViewTree(const UIView& view, DrawContext& context) {
    if (context.stopped || view.isHidden()) {
        return;
    }
    // Setting stopped makes this view and every later one in the walk draw nothing.
    if (&view == context.stopAt) {
        context.stopped = true;
        return;
    }
    // Clearing the cover lets it and every view drawn after it draw in full.
    if (context.cover == &view) {
        context.cover = nullptr;
    } else if (context.cover != nullptr && !holdsCover(view, *context.cover)) {
        return;
    }
    const PresentedAppearance look = presentedAppearance(view, context.now);
    if (look.animating) {
        context.changesIn(0);
    }
    // The animation is reported before this return, so a view animating at alpha 0 or through a
    // flat transform still reports it.
    if (look.alpha <= 0 || !isDrawable(look.transform)) {
        return;
    }
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    moveIntoBounds(cairo, look);
    const bool translucent = look.alpha < 1;
    if (translucent) {
        // The group is painted once at the alpha, so overlapping content inside the view does not
        // show through itself.
        cairo_push_group(cairo);
    }
    if (const auto transition = activeTransition(view, context.now)) {
        drawTransition(*transition, look.bounds, context, [&] { drawLayer(view, look, context); });
    } else {
        drawLayer(view, look, context);
    }
    if (translucent) {
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, look.alpha);
    }
    cairo_restore(cairo);
}

}  // namespace platform

/*
 * Finds a view layer's latest running transition and draws it. The old content is a copy of the
 * bounds' device pixels from the previous frame, taken the first time the transition is drawn and
 * kept in the context's DeviceRegionCache under the layer and the animation's serial. The new
 * content comes from a callback, and both are slid or faded by the progress inside a clip to the
 * bounds. Because the cache drops entries not found during a frame, the copy lasts only while
 * drawTransition is called for that transition every frame.
 */
#include "platform/render/LayerTransitions.h"

#include "platform/render/MediaTiming.h"

namespace platform {
namespace {

// The vector from where the new content comes in to its place, in bounds' coordinates.
Point comingFrom(const std::string& subtype, const Rect& bounds) {
    if (subtype == "fromLeft") {
        return {-bounds.size.width, 0};
    }
    if (subtype == "fromTop") {
        return {0, -bounds.size.height};
    }
    if (subtype == "fromBottom") {
        return {0, bounds.size.height};
    }
    // Any other subtype, including an empty one, comes in from the right.
    return {bounds.size.width, 0};
}

cairo_surface_t* copyOfRegion(cairo_surface_t* frame, const DeviceRect& region) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, region.width, region.height);
    cairo_t* cairo = cairo_create(copy);
    // Offsetting the source by minus the region's origin puts the region's top-left pixel at the
    // copy's origin.
    cairo_set_source_surface(cairo, frame, -region.x, -region.y);
    // SOURCE copies the pixels, alpha included, rather than blending them over the new surface.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    return copy;
}

// The old content, taken from the previous frame the first time the transition is drawn.
const DeviceRegionCache::Entry* oldContent(const ActiveTransition& transition, const Rect& bounds, DrawContext& context) {
    const DeviceRegionCache::Key key{transition.layer, transition.record->serial};
    if (const auto* kept = context.regions.find(key)) {
        return kept;
    }
    const DeviceRect region =
        deviceRectOf(context.cairo, bounds.minX(), bounds.minY(), bounds.size.width, bounds.size.height);
    // The region must lie inside the previous frame. When it does not, nothing is stored and the
    // old content is skipped, so the next frame tries again.
    if (context.previousFrame == nullptr || region.isEmpty() ||
        cairo_image_surface_get_width(context.previousFrame) < region.x + region.width ||
        cairo_image_surface_get_height(context.previousFrame) < region.y + region.height) {
        return nullptr;
    }
    // The copy stays unchanged for the whole transition, since its key stays the same.
    return &context.regions.store(key, {copyOfRegion(context.previousFrame, region), region, 1, 0});
}

void paintOldContent(const DeviceRegionCache::Entry* old, Point offset, double alpha, DrawContext& context) {
    if (old == nullptr || alpha <= 0) {
        return;
    }
    cairo_t* cairo = context.cairo;
    double dx = offset.x, dy = offset.y;
    // Only the offset is mapped, as a distance, because the old picture is painted under the
    // identity matrix at its recorded device position.
    cairo_user_to_device_distance(cairo, &dx, &dy);
    cairo_save(cairo);
    cairo_identity_matrix(cairo);
    cairo_set_source_surface(cairo, old->surface, old->region.x + dx, old->region.y + dy);
    cairo_paint_with_alpha(cairo, alpha);
    cairo_restore(cairo);
}

void drawNewContentMoved(const std::function<void()>& drawNewContent, Point offset, cairo_t* cairo) {
    cairo_save(cairo);
    cairo_translate(cairo, offset.x, offset.y);
    drawNewContent();
    cairo_restore(cairo);
}

}  // namespace

std::optional<ActiveTransition> activeTransition(const UIView& view, TimePoint now) {
    std::optional<ActiveTransition> latest;
    const CALayer& layer = const_cast<UIView&>(view).layer();
    for (const auto& running : layer.animations()) {
        if (running.animation.kind != CAAnimationKind::Transition) {
            continue;
        }
        // The time into the animation counts from when it was added plus its begin time. Only
        // animations for which animationMoment yields a moment count, and the last such one in the
        // list wins.
        if (const auto moment = animationMoment(running.animation, now - (running.addedAt + running.animation.beginTime))) {
            latest = ActiveTransition{&layer, &running, moment->progress};
        }
    }
    return latest;
}

void drawTransition(const ActiveTransition& transition, const Rect& bounds, DrawContext& context,
                    const std::function<void()>& drawNewContent) {
    cairo_t* cairo = context.cairo;
    const DeviceRegionCache::Entry* old = oldContent(transition, bounds, context);
    const CAAnimation& animation = transition.record->animation;
    const double p = transition.progress;
    const Point from = comingFrom(animation.subtype, bounds);
    // For example, fromLeft on bounds 300 wide gives from (-300, 0); at p 0.25 the new content
    // sits at x -225 and the old at x +75, so both slide right.
    const Point newOffset{from.x * (1 - p), from.y * (1 - p)};
    const Point oldOffset{-from.x * p, -from.y * p};

    cairo_save(cairo);
    // Clipping to the bounds keeps sliding content from showing outside the view.
    cairo_rectangle(cairo, bounds.minX(), bounds.minY(), bounds.size.width, bounds.size.height);
    cairo_clip(cairo);
    // push slides both, moveIn slides the new content over the still old one, and reveal draws the
    // new content first and slides the old away over it. Any other type crossfades, painting the
    // old content over the new at alpha 1 - p.
    if (animation.type == "push") {
        paintOldContent(old, oldOffset, 1, context);
        drawNewContentMoved(drawNewContent, newOffset, cairo);
    } else if (animation.type == "moveIn") {
        paintOldContent(old, {}, 1, context);
        drawNewContentMoved(drawNewContent, newOffset, cairo);
    } else if (animation.type == "reveal") {
        drawNewContent();
        paintOldContent(old, oldOffset, 1, context);
    } else {
        drawNewContent();
        paintOldContent(old, {}, 1 - p, context);
    }
    cairo_restore(cairo);
}

}  // namespace platform

/*
 * Works out which views certainly paint pixels fully opaque, so that whatever lies beneath them
 * can go undrawn. frontmostOpaqueCover walks the tree back to front with a Search and keeps the
 * last view whose own drawing covers the whole target. opaquelyPaintedPixels answers the same
 * question for one view as a device rectangle. Both take the presented appearance, move into the
 * view's bounds between cairo_save and cairo_restore, and skip hidden, translucent, undrawable or
 * transitioning views. uprightEdges, pixelsInside and pixelAlignedRect turn user-space rectangles
 * into device pixels only under transforms without rotation or skew, and uncoveredParts subtracts
 * rectangles from one another.
 */
#include "platform/render/OpaqueCover.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ContentDrawers.h"
#include "platform/render/LayerTransitions.h"
#include "platform/render/PresentedAppearance.h"
#include "platform/render/ViewTreeDrawing.h"
#include "platform/ui/UIImageView.h"

namespace platform {
namespace {

// The state of one walk; each view found to cover overwrites `cover`, so the frontmost one is
// kept. `width` and `height` are in device pixels.
struct Search {
    DrawContext& context;
    int width;
    int height;
    const UIView* cover = nullptr;

    // Whether the rectangle, in the Cairo state's user space, holds the whole target.
    bool coversTarget(const Rect& rect) const {
        cairo_matrix_t matrix;
        cairo_get_matrix(context.cairo, &matrix);
        // A rotated or skewed matrix would not map the rectangle onto an upright device box, so it
        // is refused; `!(x > 0)` also rejects NaN and empty sizes.
        if (matrix.xy != 0 || matrix.yx != 0 || !(rect.size.width > 0) || !(rect.size.height > 0)) {
            return false;
        }
        double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
        cairo_user_to_device(context.cairo, &left, &top);
        cairo_user_to_device(context.cairo, &right, &bottom);
        // The target spans device 0…width and 0…height; e.g. bounds 0, 0, 160, 240 at scale 2
        // reach 320 × 480 and cover a 320 × 480 target.
        return std::min(left, right) <= 0 && std::min(top, bottom) <= 0 && std::max(left, right) >= width &&
               std::max(top, bottom) >= height;
    }
};

// A clip hides nothing of the target when its square-cornered bounds hold the whole target.
bool clipHidesPartOfTarget(const UIView& view, const PresentedAppearance& look, const Search& search) {
    // Rounded corners always cut into the target's corners, so such a clip counts as hiding part
    // of it.
    return view.clipsToBounds() && (look.cornerRadius > 0 || !search.coversTarget(look.bounds));
}

bool paintsTargetOpaquely(const UIView& view, const PresentedAppearance& look, bool clipped, Search& search) {
    // A fully opaque background with square corners that spans the target is enough.
    if (look.backgroundColor.alpha >= 1 && look.cornerRadius <= 0 && search.coversTarget(look.bounds)) {
        return true;
    }
    const auto* imageView = dynamic_cast<const UIImageView*>(&view);
    // Image content is not considered inside a clip that hides part of the target.
    if (imageView == nullptr || clipped) {
        return false;
    }
    const auto painted = opaqueImageViewContent(*imageView, look.bounds, search.context);
    return painted.has_value() && search.coversTarget(*painted);
}

// Back to front, as the tree is drawn. A view seen through (translucent, in a transition) neither
// covers nor holds a cover, nor does one whose clip hides part of the target hold one.
void visit(const UIView& view, Search& search) {
    // A hidden view paints nothing, and neither do its subviews.
    if (view.isHidden()) {
        return;
    }
    const TimePoint now = search.context.now;
    const PresentedAppearance look = presentedAppearance(view, now);
    // Such a view and its whole subtree are skipped: anything drawn through them is seen through.
    if (look.alpha < 1 || !isDrawable(look.transform) || activeTransition(view, now)) {
        return;
    }
    cairo_t* cairo = search.context.cairo;
    // The save and restore keep one view's move into its bounds from reaching its siblings.
    cairo_save(cairo);
    moveIntoBounds(cairo, look);
    const bool clipped = clipHidesPartOfTarget(view, look, search);
    if (paintsTargetOpaquely(view, look, clipped, search)) {
        search.cover = &view;
    }
    // Under a clip that hides part of the target no descendant is searched.
    if (!clipped) {
        for (const auto& subview : view.subviews()) {
            visit(*subview, search);
        }
    }
    cairo_restore(cairo);
}

struct DeviceEdges {
    double left;
    double top;
    double right;
    double bottom;
};

// Nothing for rotated or skewed matrices, empty or NaN sizes, infinite edges, or spans over 1e6
// pixels, which keeps the later conversion to int in range.
std::optional<DeviceEdges> uprightEdges(cairo_t* cairo, const Rect& rect) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0 || !(rect.size.width > 0) || !(rect.size.height > 0)) {
        return std::nullopt;
    }
    double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
    cairo_user_to_device(cairo, &left, &top);
    cairo_user_to_device(cairo, &right, &bottom);
    const DeviceEdges edges{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (!(std::isfinite(edges.left) && std::isfinite(edges.top) && std::isfinite(edges.right) &&
          std::isfinite(edges.bottom)) ||
        edges.right - edges.left > 1e6 || edges.bottom - edges.top > 1e6) {
        return std::nullopt;
    }
    return edges;
}

// A rectangle with no width or height becomes the empty DeviceRect; callers pass values already
// rounded to whole pixels.
DeviceRect rectBetween(double left, double top, double right, double bottom) {
    if (!(right > left && bottom > top)) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// The pixels wholly inside the rectangle.
DeviceRect pixelsInside(cairo_t* cairo, const Rect& rect) {
    // The slack lets an edge a hair off a pixel boundary count as on it: a left edge of 9.9999999
    // ceils to 10, not 11.
    constexpr double kSlack = 1e-6;
    const auto edges = uprightEdges(cairo, rect);
    if (!edges) {
        return {};
    }
    // Left and top round up, right and bottom round down, so pixels only partly covered are left
    // out; e.g. edges 10.5 and 20.5 give pixels 11 to 20, a width of 9.
    return rectBetween(std::ceil(edges->left - kSlack), std::ceil(edges->top - kSlack),
                       std::floor(edges->right + kSlack), std::floor(edges->bottom + kSlack));
}

// With no overlap the origin is the larger of the two and the size is zero.
Rect intersection(const Rect& a, const Rect& b) {
    const double left = std::max(a.minX(), b.minX());
    const double top = std::max(a.minY(), b.minY());
    return {left, top, std::max(0.0, std::min(a.maxX(), b.maxX()) - left),
            std::max(0.0, std::min(a.maxY(), b.maxY()) - top)};
}

}  // namespace

DeviceRect opaquelyPaintedPixels(const UIView& view, DrawContext& context) {
    if (view.isHidden()) {
        return {};
    }
    const PresentedAppearance look = presentedAppearance(view, context.now);
    if (look.alpha < 1 || !isDrawable(look.transform) || activeTransition(view, context.now)) {
        return {};
    }
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    moveIntoBounds(cairo, look);
    std::optional<Rect> painted;
    // A solid background with square corners paints the whole bounds; otherwise an image view
    // counts unless it clips to rounded corners, and a square clip trims the image's area to the
    // bounds.
    if (look.backgroundColor.alpha >= 1 && look.cornerRadius <= 0) {
        painted = look.bounds;
    } else if (const auto* imageView = dynamic_cast<const UIImageView*>(&view);
               imageView != nullptr && !(view.clipsToBounds() && look.cornerRadius > 0)) {
        painted = opaqueImageViewContent(*imageView, look.bounds, context);
        if (painted && view.clipsToBounds()) {
            painted = intersection(*painted, look.bounds);
        }
    }
    const DeviceRect pixels = painted ? pixelsInside(cairo, *painted) : DeviceRect{};
    cairo_restore(cairo);
    return pixels;
}

DeviceRect pixelAlignedRect(cairo_t* cairo, const Rect& rect) {
    constexpr double kSlack = 1e-6;
    const auto edges = uprightEdges(cairo, rect);
    if (!edges) {
        return {};
    }
    // Unlike pixelsInside, which shrinks to whole pixels, every edge here must lie within 1e-6 of
    // the grid or the result is empty.
    const auto onGrid = [](double value) { return std::abs(value - std::round(value)) < kSlack; };
    if (!onGrid(edges->left) || !onGrid(edges->top) || !onGrid(edges->right) || !onGrid(edges->bottom)) {
        return {};
    }
    return rectBetween(std::round(edges->left), std::round(edges->top), std::round(edges->right),
                       std::round(edges->bottom));
}

// Each hole splits every part it overlaps into at most four disjoint pieces: full-width strips
// above and below, and side pieces within the hole's rows. E.g. whole 0, 0, 10, 10 less hole 2, 3,
// 4, 4 leaves 0, 0, 10, 3; 0, 7, 10, 3; 0, 3, 2, 4; and 6, 3, 4, 4. Parts the hole misses, and
// empty holes, leave parts as they are.
std::vector<DeviceRect> uncoveredParts(const DeviceRect& whole, const std::vector<DeviceRect>& holes) {
    std::vector<DeviceRect> parts{whole};
    for (const DeviceRect& hole : holes) {
        std::vector<DeviceRect> left;
        for (const DeviceRect& part : parts) {
            const int holeLeft = std::max(part.x, hole.x);
            const int holeTop = std::max(part.y, hole.y);
            const int holeRight = std::min(part.x + part.width, hole.x + hole.width);
            const int holeBottom = std::min(part.y + part.height, hole.y + hole.height);
            if (hole.isEmpty() || holeRight <= holeLeft || holeBottom <= holeTop) {
                left.push_back(part);
                continue;
            }
            const int partRight = part.x + part.width;
            const int partBottom = part.y + part.height;
            const int middle = holeBottom - holeTop;
            for (const DeviceRect piece : {DeviceRect{part.x, part.y, part.width, holeTop - part.y},
                                           DeviceRect{part.x, holeBottom, part.width, partBottom - holeBottom},
                                           DeviceRect{part.x, holeTop, holeLeft - part.x, middle},
                                           DeviceRect{holeRight, holeTop, partRight - holeRight, middle}}) {
                if (!piece.isEmpty()) {
                    left.push_back(piece);
                }
            }
        }
        parts = std::move(left);
    }
    return parts;
}

const UIView* frontmostOpaqueCover(const UIView& root, DrawContext& context, int width, int height) {
    // `width` and `height` are the target's device pixels, which coversTarget compares device
    // edges against.
    Search search{context, width, height};
    visit(root, search);
    return search.cover;
}

}  // namespace platform

#include "platform/render/OpaqueCover.h"

#include <algorithm>

#include "platform/render/ContentDrawers.h"
#include "platform/render/LayerTransitions.h"
#include "platform/render/PresentedAppearance.h"
#include "platform/render/ViewTreeDrawing.h"
#include "platform/ui/UIImageView.h"

namespace platform {
namespace {

struct Search {
    DrawContext& context;
    int width;
    int height;
    const UIView* cover = nullptr;

    // Whether the rectangle, in the Cairo state's user space, holds the whole target.
    bool coversTarget(const Rect& rect) const {
        cairo_matrix_t matrix;
        cairo_get_matrix(context.cairo, &matrix);
        if (matrix.xy != 0 || matrix.yx != 0 || !(rect.size.width > 0) || !(rect.size.height > 0)) {
            return false;
        }
        double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
        cairo_user_to_device(context.cairo, &left, &top);
        cairo_user_to_device(context.cairo, &right, &bottom);
        return std::min(left, right) <= 0 && std::min(top, bottom) <= 0 && std::max(left, right) >= width &&
               std::max(top, bottom) >= height;
    }
};

// A clip hides nothing of the target when its square-cornered bounds hold the whole target.
bool clipHidesPartOfTarget(const UIView& view, const PresentedAppearance& look, const Search& search) {
    return view.clipsToBounds() && (look.cornerRadius > 0 || !search.coversTarget(look.bounds));
}

bool paintsTargetOpaquely(const UIView& view, const PresentedAppearance& look, bool clipped, Search& search) {
    if (look.backgroundColor.alpha >= 1 && look.cornerRadius <= 0 && search.coversTarget(look.bounds)) {
        return true;
    }
    const auto* imageView = dynamic_cast<const UIImageView*>(&view);
    if (imageView == nullptr || clipped) {
        return false;
    }
    const auto painted = opaqueImageViewContent(*imageView, look.bounds, search.context);
    return painted.has_value() && search.coversTarget(*painted);
}

// Back to front, as the tree is drawn. A view seen through (translucent, in a transition) neither
// covers nor holds a cover, nor does one whose clip hides part of the target hold one.
void visit(const UIView& view, Search& search) {
    if (view.isHidden()) {
        return;
    }
    const TimePoint now = search.context.now;
    const PresentedAppearance look = presentedAppearance(view, now);
    if (look.alpha < 1 || !isDrawable(look.transform) || activeTransition(view, now)) {
        return;
    }
    cairo_t* cairo = search.context.cairo;
    cairo_save(cairo);
    moveIntoBounds(cairo, look);
    const bool clipped = clipHidesPartOfTarget(view, look, search);
    if (paintsTargetOpaquely(view, look, clipped, search)) {
        search.cover = &view;
    }
    if (!clipped) {
        for (const auto& subview : view.subviews()) {
            visit(*subview, search);
        }
    }
    cairo_restore(cairo);
}

}  // namespace

const UIView* frontmostOpaqueCover(const UIView& root, DrawContext& context, int width, int height) {
    Search search{context, width, height};
    visit(root, search);
    return search.cover;
}

}  // namespace platform

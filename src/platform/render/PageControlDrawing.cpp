/*
 * Draws one dot per page in a row centred in the bounds, the current page in its own colour;
 * nothing is drawn for no pages, or for a single page when hidesForSinglePage is set.
 */
#include "platform/render/ContentDrawers.h"
#include "platform/render/Shapes.h"
#include "platform/ui/UIPageControl.h"

namespace platform {

void drawPageControlContent(const UIPageControl& control, const Rect& bounds, DrawContext& context) {
    constexpr double kDotDiameter = 7;
    constexpr double kDotPitch = 16;
    const int pages = control.numberOfPages();
    if (pages <= 0 || (pages == 1 && control.hidesForSinglePage())) {
        return;
    }
    // With 3 pages and midX 50, the first dot sits at 34 and the others at 50 and 66.
    const double firstX = bounds.midX() - (pages - 1) * kDotPitch / 2;
    for (int page = 0; page < pages; ++page) {
        const UIColor color = page == control.currentPage() ? control.currentPageIndicatorTintColor()
                                                             : control.pageIndicatorTintColor();
        fillCircle(context, {firstX + page * kDotPitch, bounds.midY()}, kDotDiameter / 2, color);
    }
}

}  // namespace platform

#include "platform/ui/UIPageControl.h"

#include <algorithm>

#include "platform/ui/UIEvent.h"

namespace platform {

// The count is raised to 0 if negative, and the current page is then clamped against it. For
// example, with 5 pages and page 4 current, setting 3 pages moves the page to 2, and setting 0
// pages moves it to 0.
void UIPageControl::setNumberOfPages(int pages) {
    assignVisible(numberOfPages_, std::max(pages, 0));
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(int page) {
    assignVisible(currentPage_, std::clamp(page, 0, std::max(numberOfPages_ - 1, 0)));
}

void UIPageControl::setHidesForSinglePage(bool hides) { assignVisible(hidesForSinglePage_, hides); }

void UIPageControl::setPageIndicatorTintColor(UIColor color) { assignVisible(pageIndicatorTintColor_, color); }

void UIPageControl::setCurrentPageIndicatorTintColor(UIColor color) {
    assignVisible(currentPageIndicatorTintColor_, color);
}

// A touch lifted outside the bounds does nothing.
void UIPageControl::endTracking(const UITouch& touch, const UIEvent& event) {
    const Point finger = touch.locationInView(this);
    if (!pointInside(finger, &event)) {
        return;
    }
    const int before = currentPage_;
    // A lift left of the centre goes back one page. At page 0 the clamp keeps 0, so no
    // ValueChanged is sent.
    setCurrentPage(finger.x < bounds().midX() ? currentPage_ - 1 : currentPage_ + 1);
    if (currentPage_ != before) {
        sendActionsForControlEvents(UIControlEvents::ValueChanged, &event);
    }
}

}  // namespace platform

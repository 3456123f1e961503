#pragma once

#include "platform/ui/UIControl.h"

namespace platform {

// A row of dots, one per page, the current one marked. A touch lifted inside it moves one page
// towards the side of the centre it landed on and, when the page changed, sends ValueChanged.
class UIPageControl : public UIControl {
public:
    UIPageControl() = default;
    explicit UIPageControl(Rect frame) : UIControl(frame) {}

    std::string_view className() const override { return "UIPageControl"; }

    int numberOfPages() const { return numberOfPages_; }
    // Not below 0; the current page is clamped to the new count.
    void setNumberOfPages(int pages);
    int currentPage() const { return currentPage_; }
    // Clamped to 0 … numberOfPages − 1.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    UIColor pageIndicatorTintColor() const { return pageIndicatorTintColor_; }
    void setPageIndicatorTintColor(UIColor color);
    UIColor currentPageIndicatorTintColor() const { return currentPageIndicatorTintColor_; }
    void setCurrentPageIndicatorTintColor(UIColor color);

protected:
    void endTracking(const UITouch& touch, const UIEvent& event) override;

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    UIColor pageIndicatorTintColor_ = UIColor::white().withAlpha(0.2);
    UIColor currentPageIndicatorTintColor_ = UIColor::white();
};

}  // namespace platform

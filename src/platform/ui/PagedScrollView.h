#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIScrollView.h"

namespace platform {

class PagedScrollView;

class PagedScrollViewDataSource {
public:
    virtual ~PagedScrollViewDataSource() = default;
    virtual int numberOfPagesInPagedScrollView(PagedScrollView& pager) = 0;
    virtual std::shared_ptr<UIView> viewForPageAtIndex(PagedScrollView& pager, int index) = 0;
    // Every page's size; each page view gets its origin from the pager and keeps its own size.
    virtual Size pageSizeInPagedScrollView(PagedScrollView& pager) = 0;
};

// Also the pager's scroll view delegate (a virtual base, so that one object may serve a pager and a
// table).
class PagedScrollViewDelegate : public virtual UIScrollViewDelegate {
public:
    // A touch that lifted where it landed, without scrolling, on a page.
    virtual void didTapPageAtIndex(PagedScrollView&, [[maybe_unused]] int index) {}
    // After a drag has come to rest on a page.
    virtual void didEndScrollingAtPage(PagedScrollView&, [[maybe_unused]] int index) {}
};

// A horizontal row of pages from a data source, read at each reloadData: the edge inset before the
// first page, then the pages with the space between pages between them, and the edge inset again
// after the last. A drag comes to rest on the page nearest to where the finger left the content:
// with pages and spaces as wide as the pager and no inset these are the scroll view's own pages.
class PagedScrollView : public UIScrollView {
public:
    PagedScrollView();
    explicit PagedScrollView(Rect frame);

    std::string_view className() const override { return "PagedScrollView"; }

    std::shared_ptr<PagedScrollViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PagedScrollViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<PagedScrollViewDelegate> delegate() const { return pagerDelegate_.lock(); }
    void setDelegate(std::weak_ptr<PagedScrollViewDelegate> delegate);

    double spaceBetweenPages() const { return spaceBetweenPages_; }
    void setSpaceBetweenPages(double space);
    double edgeInset() const { return edgeInset_; }
    void setEdgeInset(double inset);

    // Replaces every page by the data source's.
    void reloadData();
    int numberOfPages() const { return static_cast<int>(pages_.size()); }
    // None for an index out of range.
    std::shared_ptr<UIView> viewForPage(int index) const;
    // The page whose resting offset is nearest the content offset; 0 without pages.
    int currentPage() const;
    // Tells the delegate nothing.
    void scrollToPage(int index, bool animated);
    // The content offset at which a drag comes to rest on page `index`.
    Point offsetForPage(int index) const;

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

private:
    double pageStride() const { return pageSize_.width + spaceBetweenPages_; }
    int pageNearest(double offsetX) const;
    std::optional<int> pageAt(Point point) const;
    void layOutPages();
    void restOnPage(int index);

    std::weak_ptr<PagedScrollViewDataSource> dataSource_;
    std::weak_ptr<PagedScrollViewDelegate> pagerDelegate_;
    double spaceBetweenPages_ = 0;
    double edgeInset_ = 0;
    Size pageSize_;
    std::vector<std::shared_ptr<UIView>> pages_;
    std::shared_ptr<UITouch> tapTouch_;
    Point landing_;
};

}  // namespace platform

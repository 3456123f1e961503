/*
 * Shows a row of pages side by side, with paging turned on, an edge inset at both ends and a gap
 * between pages. reloadData asks the data source for the page size, the count and each page view,
 * and layOutPages places page i at edgeInset + i·pageStride() and sizes the content to fit. The
 * touch handlers follow the first touch only. If it ends after a drag, the view rests on the page
 * nearest the offset at lift; if it lifts close to where it landed, the delegate hears of a tap on
 * the page under it.
 */
#include "platform/ui/PagedScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/UITouch.h"

namespace platform {

PagedScrollView::PagedScrollView() { setPagingEnabled(true); }

PagedScrollView::PagedScrollView(Rect frame) : UIScrollView(frame) { setPagingEnabled(true); }

void PagedScrollView::setDelegate(std::weak_ptr<PagedScrollViewDelegate> delegate) {
    // The same delegate goes to the base scroll view and is kept for the page-tap and resting
    // callbacks.
    UIScrollView::setDelegate(delegate);
    pagerDelegate_ = std::move(delegate);
}

void PagedScrollView::setSpaceBetweenPages(double space) {
    // A negative gap is taken as 0, and the pages are placed again at once; setEdgeInset does the
    // same for the inset.
    spaceBetweenPages_ = std::max(0.0, space);
    layOutPages();
}

void PagedScrollView::setEdgeInset(double inset) {
    edgeInset_ = std::max(0.0, inset);
    layOutPages();
}

void PagedScrollView::reloadData() {
    // Holds a strong reference while data-source callbacks run, so the view outlives a callback
    // that drops its other owners.
    const auto keepAlive = weak_from_this().lock();
    for (const auto& page : pages_) {
        page->removeFromSuperview();
    }
    pages_.clear();
    pageSize_ = {};
    // Without a data source the view ends with no pages and a zero page size.
    if (const auto source = dataSource_.lock()) {
        pageSize_ = source->pageSizeInPagedScrollView(*this);
        const int count = std::max(0, source->numberOfPagesInPagedScrollView(*this));
        for (int index = 0; index < count; ++index) {
            auto page = source->viewForPageAtIndex(*this, index);
            // A missing page view becomes an empty UIView, so page indices stay in line with the
            // source's indices.
            pages_.push_back(page ? std::move(page) : std::make_shared<UIView>());
            addSubview(pages_.back());
        }
    }
    layOutPages();
}

void PagedScrollView::layOutPages() {
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        const Rect frame = pages_[index]->frame();
        // Only the origin moves; each page keeps its own width and height.
        pages_[index]->setFrame(
            {edgeInset_ + static_cast<double>(index) * pageStride(), 0, frame.size.width, frame.size.height});
    }
    const double count = static_cast<double>(pages_.size());
    const double width =
        pages_.empty() ? 0 : 2 * edgeInset_ + count * pageSize_.width + (count - 1) * spaceBetweenPages_;
    setContentSize({width, pageSize_.height});
    // Pulls the offset back when the content has shrunk: content 960 in bounds 375 allows at most
    // 585.
    const double maximum = std::max(0.0, width - bounds().size.width);
    if (contentOffset().x > maximum) {
        setContentOffset({maximum, contentOffset().y});
    }
}

std::shared_ptr<UIView> PagedScrollView::viewForPage(int index) const {
    if (index < 0 || index >= numberOfPages()) {
        return nullptr;
    }
    return pages_[static_cast<std::size_t>(index)];
}

Point PagedScrollView::offsetForPage(int index) const {
    const double maximum = std::max(0.0, contentSize().width - bounds().size.width);
    // Clamped so the last pages stop at the end of the content; the vertical offset is kept.
    return {std::clamp(index * pageStride(), 0.0, maximum), contentOffset().y};
}

int PagedScrollView::pageNearest(double offsetX) const {
    if (pages_.empty() || pageStride() <= 0) {
        return 0;
    }
    // Rounds to the closest page: with a stride of 310, offset 500 gives 1.61, which rounds to
    // page 2, then the result is clamped to the last index.
    const double nearest = std::round(offsetX / pageStride());
    return static_cast<int>(std::clamp(nearest, 0.0, static_cast<double>(pages_.size() - 1)));
}

int PagedScrollView::currentPage() const { return pageNearest(contentOffset().x); }

void PagedScrollView::scrollToPage(int index, bool animated) {
    if (index >= 0 && index < numberOfPages()) {
        setContentOffset(offsetForPage(index), animated);
    }
}

std::optional<int> PagedScrollView::pageAt(Point point) const {
    // Only points within the page height and past the leading inset can hit a page.
    if (pages_.empty() || pageStride() <= 0 || point.y < 0 || point.y >= pageSize_.height) {
        return std::nullopt;
    }
    const double along = point.x - edgeInset_;
    if (along < 0) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(std::floor(along / pageStride()));
    // Points in a gap miss: with inset 20, stride 310 and width 300, x = 325 gives along 305,
    // which is index 0 but past its 300 width.
    if (index >= pages_.size() || along - static_cast<double>(index) * pageStride() >= pageSize_.width) {
        return std::nullopt;
    }
    return static_cast<int>(index);
}

void PagedScrollView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesBegan(touches, event);
    // Only the first touch is followed until it ends; its landing point is kept in window
    // coordinates.
    if (!tapTouch_ && !touches.empty()) {
        tapTouch_ = touches.front();
        landing_ = tapTouch_->locationInView(nullptr);
    }
}

void PagedScrollView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    const auto keepAlive = weak_from_this().lock();
    // Taken before the base class handles the touch, since that handling may end the drag or move
    // the offset.
    const bool wasDragging = isDragging();
    const int restingPage = pageNearest(contentOffset().x);
    UIScrollView::touchesEnded(touches, event);
    // Touches other than the followed one are ignored here.
    if (!tapTouch_ || std::find(touches.begin(), touches.end(), tapTouch_) == touches.end()) {
        return;
    }
    const auto touch = std::exchange(tapTouch_, nullptr);
    if (wasDragging) {
        restOnPage(restingPage);
        return;
    }
    const Point lift = touch->locationInView(nullptr);
    // A lift farther than kMultipleTapDistance from the landing point is not a tap.
    if (std::hypot(lift.x - landing_.x, lift.y - landing_.y) > kMultipleTapDistance) {
        return;
    }
    const auto tapped = pageAt(touch->locationInView(this));
    const auto listener = pagerDelegate_.lock();
    if (tapped && listener) {
        listener->didTapPageAtIndex(*this, *tapped);
    }
}

void PagedScrollView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    const auto keepAlive = weak_from_this().lock();
    const bool wasDragging = isDragging();
    const int restingPage = pageNearest(contentOffset().x);
    UIScrollView::touchesCancelled(touches, event);
    if (!tapTouch_ || std::find(touches.begin(), touches.end(), tapTouch_) == touches.end()) {
        return;
    }
    // A cancelled touch never counts as a tap, but a drag still rests on a page.
    tapTouch_.reset();
    if (wasDragging) {
        restOnPage(restingPage);
    }
}

void PagedScrollView::restOnPage(int index) {
    if (pages_.empty()) {
        return;
    }
    const Point resting = offsetForPage(index);
    // Snaps without animation only when the offset differs; the delegate is told the page either
    // way.
    if (resting != contentOffset()) {
        setContentOffset(resting);
    }
    if (const auto listener = pagerDelegate_.lock()) {
        listener->didEndScrollingAtPage(*this, index);
    }
}

}  // namespace platform

/*
 * Lays out rows from a data source in one scrolling column and keeps cells only for the rows in
 * view. measureRows asks the data source for counts, titles and heights, and stores each section's
 * top and its running row tops, which every geometry query reads. tileVisibleRows then matches the
 * cells in visible_ to the rows overlapping the visible band, pooling the rest. needsReload_
 * defers the measuring: the setters raise it, and loadIfNeeded, called from layout and from the
 * public queries, runs reloadData once. The selection is kept as an index path and applied to
 * whichever cell shows that row.
 */
#include "platform/ui/UITableView.h"

#include <algorithm>

namespace platform {

// A delegate that does not override this gets the same height measureRows uses when there is no
// delegate.
double UITableViewDelegate::heightForRowAtIndexPath(UITableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

UITableView::UITableView(UITableViewStyle style) : style_(style) { setBackgroundColor(UIColor::white()); }

UITableView::UITableView(Rect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    setBackgroundColor(UIColor::white());
}

void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Setting the source only marks the table stale; nothing is asked of it until the next layout
    // or query.
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    // Stored twice: the scroll view keeps it as its scroll delegate, and the table keeps the
    // table-delegate type for heights and selection.
    UIScrollView::setDelegate(delegate);
    tableDelegate_ = std::move(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setRowHeight(double height) {
    // Remeasures only when assignVisible reports a change.
    if (assignVisible(rowHeight_, height)) {
        needsReload_ = true;
        setNeedsLayout();
    }
}

void UITableView::setSeparatorColor(UIColor color) { assignVisible(separatorColor_, color); }

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) { assignVisible(separatorStyle_, style); }

void UITableView::setAllowsSelection(bool allows) { allowsSelection_ = allows; }

void UITableView::loadIfNeeded() {
    if (needsReload_) {
        reloadData();
    }
}

void UITableView::reloadData() {
    // Data source calls made while measuring and tiling may drop the last outside reference to the
    // table.
    const auto keepAlive = weak_from_this().lock();
    // Cleared first so that queries the data source makes back into the table during the reload do
    // not start another one.
    needsReload_ = false;
    selectedRow_.reset();
    touchedRow_.reset();
    // Copied before clearing so every cell on screen is pooled before the new rows ask for cells.
    const auto onScreen = visible_;
    visible_.clear();
    for (const auto& [indexPath, cell] : onScreen) {
        enqueue(cell);
    }
    measureRows();
    tileVisibleRows();
}

void UITableView::measureRows() {
    for (const Section& section : sections_) {
        // Old headers leave the view tree here; new ones are made fresh for each reload.
        if (section.header) {
            section.header->removeFromSuperview();
        }
    }
    sections_.clear();
    const auto source = dataSource_.lock();
    if (!source) {
        setContentSize({bounds().size.width, 0});
        return;
    }
    const auto delegate = tableDelegate_.lock();
    double top = 0;
    // Negative counts from the data source are read as zero.
    const int sectionCount = std::max(0, source->numberOfSectionsInTableView(*this));
    const double headerHeight =
        style_ == UITableViewStyle::Grouped ? kGroupedSectionHeaderHeight : kSectionHeaderHeight;
    for (int section = 0; section < sectionCount; ++section) {
        // rowTops starts at 0, or at the header height when there is a title, so n rows give n + 1
        // entries. Example: header 28 and two rows of 44 give {28, 72, 116}, and the next section
        // starts 116 lower.
        Section measured{top, {0}, nullptr};
        if (const std::optional<std::string> title = source->titleForHeaderInSection(*this, section)) {
            measured.header = makeHeader(*title, top, headerHeight);
            measured.rowTops.front() = headerHeight;
        }
        const int rows = std::max(0, source->numberOfRowsInSection(*this, section));
        for (int row = 0; row < rows; ++row) {
            const double height = delegate ? delegate->heightForRowAtIndexPath(*this, {section, row}) : rowHeight_;
            // Negative heights count as zero.
            measured.rowTops.push_back(measured.rowTops.back() + std::max(0.0, height));
        }
        top += measured.rowTops.back();
        sections_.push_back(std::move(measured));
    }
    // Content as wide as the bounds keeps UIScrollView from ever dragging sideways.
    setContentSize({bounds().size.width, top});
}

std::shared_ptr<UIView> UITableView::makeHeader(const std::string& title, double top, double height) {
    constexpr double inset = 15;
    const double width = bounds().size.width;
    auto header = std::make_shared<UIView>(Rect(0, top, width, height));
    header->setBackgroundColor(UIColor::rgb(0.94, 0.94, 0.96));
    // Inset 15 on each side; a table narrower than 30 points gives the label zero width.
    auto label = std::make_shared<UILabel>(Rect(inset, 0, std::max(0.0, width - 2 * inset), height));
    label->setText(title);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(UIColor::rgb(0.43, 0.43, 0.45));
    header->addSubview(label);
    addSubview(header);
    return header;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int section) {
    loadIfNeeded();
    // Out-of-range sections give null rather than failing.
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].header : nullptr;
}

int UITableView::numberOfSections() {
    loadIfNeeded();
    return static_cast<int>(sections_.size());
}

int UITableView::numberOfRowsInSection(int section) {
    loadIfNeeded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) {
        return 0;
    }
    // One less than the number of tops, since the last entry is the section's bottom.
    return static_cast<int>(sections_[section].rowTops.size()) - 1;
}

bool UITableView::contains(const IndexPath& indexPath) const {
    // row + 1 must still index a top, so the last valid row is the size minus 2.
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) && indexPath.row >= 0 &&
           indexPath.row + 1 < static_cast<int>(sections_[indexPath.section].rowTops.size());
}

Rect UITableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    loadIfNeeded();
    if (!contains(indexPath)) {
        return {};
    }
    const Section& section = sections_[indexPath.section];
    // Row tops are relative to the section, so its top is added to reach content coordinates; the
    // height is the gap to the next top.
    const double top = section.top + section.rowTops[indexPath.row];
    return {0, top, bounds().size.width, section.rowTops[indexPath.row + 1] - section.rowTops[indexPath.row]};
}

std::optional<IndexPath> UITableView::indexPathForRowAtPoint(Point point) {
    loadIfNeeded();
    // Points outside the width match no row, even at a row's height.
    if (point.x < 0 || point.x >= bounds().size.width) {
        return std::nullopt;
    }
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        const auto& tops = sections_[section].rowTops;
        const double y = point.y - sections_[section].top;
        // A point in the header (above the first row top) or past the section's bottom is skipped.
        if (y < tops.front() || y >= tops.back()) {
            continue;
        }
        // upper_bound finds the first top above y, and the row is the one before it. With tops
        // {28, 72, 116} and y 72, after points at 116 and the row is 1, so a boundary belongs to
        // the row that starts there.
        const auto after = std::upper_bound(tops.begin(), tops.end(), y);
        return IndexPath{section, static_cast<int>(after - tops.begin()) - 1};
    }
    return std::nullopt;
}

std::vector<IndexPath> UITableView::rowsIn(double top, double bottom) const {
    std::vector<IndexPath> rows;
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        const auto& tops = sections_[section].rowTops;
        for (std::size_t row = 0; row + 1 < tops.size(); ++row) {
            const double rowTop = sections_[section].top + tops[row];
            const double rowBottom = sections_[section].top + tops[row + 1];
            // Strict comparisons leave out a row that only touches the band's edge.
            if (rowBottom > top && rowTop < bottom) {
                rows.push_back({section, static_cast<int>(row)});
            }
        }
    }
    return rows;
}

// Cells leave before new ones are asked for, so that the data source can dequeue them at once.
void UITableView::tileVisibleRows() {
    // Follows a change of bounds width, since measureRows set the width from the bounds at that
    // time.
    if (contentSize().width != bounds().size.width) {
        setContentSize({bounds().size.width, contentSize().height});
    }
    const double top = contentOffset().y;
    const auto wanted = rowsIn(top, top + bounds().size.height);
    for (auto shown = visible_.begin(); shown != visible_.end();) {
        if (std::find(wanted.begin(), wanted.end(), shown->first) == wanted.end()) {
            const auto cell = shown->second;
            // erase returns the next entry, so the loop advances itself only in the else branch.
            shown = visible_.erase(shown);
            enqueue(cell);
        } else {
            ++shown;
        }
    }
    for (const IndexPath& indexPath : wanted) {
        auto shown = visible_.find(indexPath);
        if (shown == visible_.end()) {
            auto cell = makeCell(indexPath);
            // A row whose cell cannot be made stays empty and is tried again at the next tiling.
            if (!cell) {
                continue;
            }
            shown = visible_.emplace(indexPath, std::move(cell)).first;
        }
        // Kept cells get their frame again too, so a row moved by remeasuring moves its cell.
        shown->second->setFrame(rectForRowAtIndexPath(indexPath));
    }
}

std::shared_ptr<UITableViewCell> UITableView::makeCell(const IndexPath& indexPath) {
    const auto source = dataSource_.lock();
    if (!source) {
        return nullptr;
    }
    auto cell = source->cellForRowAtIndexPath(*this, indexPath);
    if (!cell) {
        return nullptr;
    }
    // A dequeued cell may still carry another row's look, so selection, highlight and hidden state
    // are all reset for this row.
    cell->setSelected(selectedRow_ == indexPath);
    cell->setHighlighted(false);
    cell->setHidden(false);
    // A cell taken from the pool is still a subview and is not added twice.
    if (cell->superview().get() != this) {
        addSubview(cell);
    }
    return cell;
}

// A pooled cell stays in the table, hidden, so that a touch that landed on it and is still down
// keeps reaching the table through it.
void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell) {
    // Without an identifier there is no pool key, so the cell leaves the table instead.
    if (cell->reuseIdentifier().empty()) {
        cell->removeFromSuperview();
        return;
    }
    cell->setHidden(true);
    reusePool_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    const auto pool = reusePool_.find(identifier);
    if (pool == reusePool_.end() || pool->second.empty()) {
        return nullptr;
    }
    auto cell = pool->second.back();
    pool->second.pop_back();
    // Runs at each dequeue, before the data source fills the cell for its new row.
    cell->prepareForReuse();
    return cell;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    loadIfNeeded();
    // Tiles first so the result follows the current offset even before the next layout; this may
    // ask the data source for cells.
    tileVisibleRows();
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& [indexPath, cell] : visible_) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<IndexPath> UITableView::indexPathsForVisibleRows() {
    loadIfNeeded();
    tileVisibleRows();
    std::vector<IndexPath> rows;
    for (const auto& [indexPath, cell] : visible_) {
        rows.push_back(indexPath);
    }
    return rows;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    loadIfNeeded();
    tileVisibleRows();
    const auto shown = visible_.find(indexPath);
    // Null for a row off screen or one the data source gave no cell.
    return shown == visible_.end() ? nullptr : shown->second;
}

std::optional<IndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) {
    // Searches only the cells in view, without loading or tiling; a pooled cell gives none.
    for (const auto& [indexPath, shown] : visible_) {
        if (shown.get() == &cell) {
            return indexPath;
        }
    }
    return std::nullopt;
}

void UITableView::setSelectedCellLook(bool selected) {
    // Changes only the cell showing the selected row; rows that come into view later get their
    // look in makeCell.
    if (!selectedRow_) {
        return;
    }
    const auto shown = visible_.find(*selectedRow_);
    if (shown != visible_.end()) {
        shown->second->setSelected(selected);
    }
}

void UITableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool,
                                       UITableViewScrollPosition scrollPosition) {
    loadIfNeeded();
    // The old cell loses its look before selectedRow_ changes, since setSelectedCellLook finds the
    // cell through selectedRow_.
    setSelectedCellLook(false);
    selectedRow_ = indexPath && contains(*indexPath) ? indexPath : std::nullopt;
    setSelectedCellLook(true);
    if (selectedRow_ && scrollPosition != UITableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*selectedRow_, scrollPosition, false);
    }
}

void UITableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool) {
    // Another row's index path leaves the selection alone.
    if (selectedRow_ == indexPath) {
        setSelectedCellLook(false);
        selectedRow_.reset();
    }
}

void UITableView::scrollToRowAtIndexPath(const IndexPath& indexPath, UITableViewScrollPosition scrollPosition,
                                         bool animated) {
    loadIfNeeded();
    if (!contains(indexPath)) {
        return;
    }
    const Rect row = rectForRowAtIndexPath(indexPath);
    const double height = bounds().size.height;
    const double current = contentOffset().y;
    double top = current;
    switch (scrollPosition) {
        case UITableViewScrollPosition::Top:
            top = row.minY();
            break;
        case UITableViewScrollPosition::Middle:
            // Example: a row from 440 to 484 in a view 400 high gives 462 - 200 = 262.
            top = row.midY() - height / 2;
            break;
        case UITableViewScrollPosition::Bottom:
            top = row.maxY() - height;
            break;
        case UITableViewScrollPosition::None:
            // Leaves the offset as it is when the row already fits, aligns the row's top when it
            // is above, and aligns its bottom when it is below.
            if (row.minY() < current) {
                top = row.minY();
            } else if (row.maxY() > current + height) {
                top = row.maxY() - height;
            }
            break;
    }
    // Keeps rows near either end from scrolling past the content; content shorter than the view
    // gives 0.
    top = std::clamp(top, 0.0, std::max(0.0, contentSize().height - height));
    setContentOffset({contentOffset().x, top}, animated);
}

void UITableView::setBounds(Rect bounds) {
    UIScrollView::setBounds(bounds);
    // While a reload is pending the stored sections are stale, so tiling waits for loadIfNeeded in
    // layout.
    if (!needsReload_) {
        tileVisibleRows();
    }
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Layout is where a pending reload normally runs, before the cells are tiled.
    loadIfNeeded();
    tileVisibleRows();
}

}  // namespace platform

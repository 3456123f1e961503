#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"

namespace platform {

class UITableView;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual int numberOfRowsInSection(UITableView& tableView, int section) = 0;
    // Asked only for rows that come into view; dequeue a pooled cell with
    // UITableView::dequeueReusableCellWithIdentifier before making a new one.
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                                   const IndexPath& indexPath) = 0;
    // The section's header title; a section without one has no header.
    virtual std::optional<std::string> titleForHeaderInSection(UITableView&, int) { return std::nullopt; }
};

// Also the table's scroll view delegate (a virtual base, so that one object may serve a table and a
// pager).
class UITableViewDelegate : public virtual UIScrollViewDelegate {
public:
    // The table's rowHeight unless overridden.
    virtual double heightForRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath);
    // Only for selections made by a touch.
    virtual void didSelectRowAtIndexPath(UITableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(UITableView&, const IndexPath&) {}
};

enum class UITableViewStyle { Plain, Grouped };
enum class UITableViewCellSeparatorStyle { None, SingleLine };
enum class UITableViewScrollPosition { None, Top, Middle, Bottom };

// A vertical list of rows, section after section, each row a cell stacked in the content at the
// height the delegate gives; a section with a header title starts with its header, a grey band of
// kSectionHeaderHeight (the grouped style's taller) holding the title, that scrolls with the rows. Only the rows in view have cells: a cell scrolled out of view waits,
// hidden, in the reuse pool for the data source to dequeue it for another row (a cell without a
// reuse identifier leaves the table instead).
//
// The data is read on the first layout or query after the data source or delegate is set, and again
// at each reloadData, which also clears the selection. A touch that lifts on the row where it
// landed, without scrolling the table, selects that row and tells the delegate (after telling it of
// the row it deselects); selections made by the program tell nobody.
class UITableView : public UIScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kSectionHeaderHeight = 28;
    static constexpr double kGroupedSectionHeaderHeight = 40;

    explicit UITableView(UITableViewStyle style = UITableViewStyle::Plain);
    explicit UITableView(Rect frame, UITableViewStyle style = UITableViewStyle::Plain);

    std::string_view className() const override { return "UITableView"; }

    UITableViewStyle style() const { return style_; }

    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    UIColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(UIColor color);
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);

    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);

    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // The cells of the rows in view, top to bottom.
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // None when the row is not in view.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const UITableViewCell& cell);
    // In the table's own coordinates (the content's).
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);

    // The header of a section that has a title: its one subview is the title's label.
    std::shared_ptr<UIView> headerViewForSection(int section);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selectedRow_; }
    // Tells the delegate nothing. A row that does not exist, or none, clears the selection.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              UITableViewScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    // None scrolls as little as needed to show the whole row.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, UITableViewScrollPosition scrollPosition, bool animated);

    void setBounds(Rect bounds) override;

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

protected:
    void layoutSubviews() override;

private:
    struct Section {
        double top = 0;
        // The top of each row, relative to the section's top (the first comes after the header),
        // and one past the last row's bottom.
        std::vector<double> rowTops;
        std::shared_ptr<UIView> header;
    };

    void loadIfNeeded();
    void measureRows();
    std::shared_ptr<UIView> makeHeader(const std::string& title, double top, double height);
    bool contains(const IndexPath& indexPath) const;
    void tileVisibleRows();
    std::vector<IndexPath> rowsIn(double top, double bottom) const;
    void enqueue(const std::shared_ptr<UITableViewCell>& cell);
    std::shared_ptr<UITableViewCell> makeCell(const IndexPath& indexPath);
    void setSelectedCellLook(bool selected);
    void endTouchTracking();
    void selectTouchedRow(const IndexPath& indexPath);

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    UIColor separatorColor_ = UIColor::rgb(0.78, 0.78, 0.8);
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    bool allowsSelection_ = true;

    bool needsReload_ = true;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reusePool_;
    std::optional<IndexPath> selectedRow_;

    std::shared_ptr<UITouch> rowTouch_;
    std::optional<IndexPath> touchedRow_;
};

}  // namespace platform

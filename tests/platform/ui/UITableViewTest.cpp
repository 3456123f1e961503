/*
 * Exercises UITableView's row layout, cell reuse, selection, scrolling to a row and touch handling
 * over a fixture table of 320 × 440 points holding one section of 100 rows. RowSource supplies the
 * rows and logs each cell request and each cell it had to build. SelectionLog, the delegate,
 * answers per-row heights from a map and records select and deselect calls in order. Several tests
 * call visibleCells() first so the rows in view have cells before the window is touched.
 * windowCentreOfRow turns a row's rect into window points for the touches sent through the window.
 */
#include <map>
#include <numbers>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UITableView.h"

namespace platform {

// Lets gtest print an IndexPath as section-row in failure messages; it sits in namespace platform
// so argument-dependent lookup finds it.
void PrintTo(const IndexPath& indexPath, std::ostream* out) { *out << indexPath.section << "-" << indexPath.row; }

namespace {

using testing::WindowTest;

std::string describe(const IndexPath& indexPath) {
    return std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
}

// Rows per section from a list; each cell is dequeued under "Cell" or made new, and says its row.
class RowSource : public UITableViewDataSource {
public:
    explicit RowSource(std::vector<int> rowsPerSection) : rowsPerSection(std::move(rowsPerSection)) {}

    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(rowsPerSection.size()); }
    int numberOfRowsInSection(UITableView&, int section) override { return rowsPerSection.at(section); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const IndexPath& indexPath) override {
        // A cell comes from the table's reuse pool when one under "Cell" is free. cellsMade counts
        // only the cells built here, so tests can tell reuse from creation.
        auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Cell");
            ++cellsMade;
        }
        cell->textLabel()->setText("row " + describe(indexPath));
        // asked logs every request in order, including the ones served by a pooled cell.
        asked.push_back(describe(indexPath));
        return cell;
    }

    std::vector<int> rowsPerSection;
    int cellsMade = 0;
    std::vector<std::string> asked;
};

class SelectionLog : public UITableViewDelegate {
public:
    double heightForRowAtIndexPath(UITableView& tableView, const IndexPath& indexPath) override {
        // Heights are keyed by row alone, so a height applies to that row number in every section.
        // Rows not in the map get the base delegate's answer, 44 points in these tests.
        const auto height = heights.find(indexPath.row);
        return height == heights.end() ? UITableViewDelegate::heightForRowAtIndexPath(tableView, indexPath)
                                       : height->second;
    }
    void didSelectRowAtIndexPath(UITableView&, const IndexPath& indexPath) override {
        calls.push_back("select " + describe(indexPath));
    }
    void didDeselectRowAtIndexPath(UITableView&, const IndexPath& indexPath) override {
        calls.push_back("deselect " + describe(indexPath));
    }
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }

    std::map<int, double> heights;
    std::vector<std::string> calls;
    int scrolls = 0;
};

// A table of 320 × 440 points in the window, rows of 44 points: ten rows in view.
class TableViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(table);
        table->setDataSource(source);
        table->setDelegate(log);
    }

    // Takes the centre of the row's rect in the table's content and converts it to window points
    // (nullptr target). This applies the table's offset and any transform before a touch is sent.
    Point windowCentreOfRow(const IndexPath& indexPath) {
        const Rect row = table->rectForRowAtIndexPath(indexPath);
        return table->convertPointToView({row.midX(), row.midY()}, nullptr);
    }

    std::shared_ptr<UITableView> table = std::make_shared<UITableView>(Rect(0, 0, 320, 440));
    std::shared_ptr<RowSource> source = std::make_shared<RowSource>(std::vector<int>{100});
    std::shared_ptr<SelectionLog> log = std::make_shared<SelectionLog>();
};

TEST_F(TableViewTest, RowsInViewGetCellsStackedInTheContentAtTheirHeights) {
    // Rows 0 to 2 stack at y 0, 30 and 130. Row 3 starts at 140 with the default 44, and the
    // content height is 140 plus 97 rows of 44, which is 4408 points.
    log->heights = {{0, 30}, {1, 100}, {2, 10}};
    table->reloadData();
    const auto cells = table->visibleCells();
    ASSERT_GE(cells.size(), 4U);
    EXPECT_EQ(cells[0]->frame(), Rect(0, 0, 320, 30));
    EXPECT_EQ(cells[1]->frame(), Rect(0, 30, 320, 100));
    EXPECT_EQ(cells[2]->frame(), Rect(0, 130, 320, 10));
    EXPECT_EQ(cells[3]->frame(), Rect(0, 140, 320, 44));
    EXPECT_EQ(cells[3]->superview(), table);
    EXPECT_EQ(table->contentSize(), (Size{320, 30 + 100 + 10 + 97 * 44}));
}

TEST_F(TableViewTest, OnlyRowsInViewAreAskedFor) {
    // 440 points of view over 44-point rows is exactly ten rows, so rows 0 to 9 are asked for and
    // nothing beyond.
    EXPECT_EQ(table->visibleCells().size(), 10U);
    EXPECT_EQ(source->asked.size(), 10U);
    EXPECT_EQ(source->asked.back(), "0-9");
}

TEST_F(TableViewTest, RowHeightAppliesWhenTheDelegateDoesNotAnswerHeights) {
    table->setDelegate(std::weak_ptr<UITableViewDelegate>());
    // Without a delegate every row is 80 points, so row 2 starts at 160. Since 440 / 80 = 5.5,
    // parts of six rows are in view.
    table->setRowHeight(80);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 160, 320, 80));
    EXPECT_EQ(table->visibleCells().size(), 6U);
}

TEST_F(TableViewTest, CellsScrolledOutOfViewServeTheRowsScrolledIn) {
    const auto firstCells = table->visibleCells();
    // An offset of exactly one view height brings rows 10 to 19 into view as rows 0 to 9 leave.
    // The same ten cells are dequeued for them and none is made.
    table->setContentOffset({0, 440});
    const auto laterCells = table->visibleCells();
    EXPECT_EQ(source->cellsMade, 10);
    EXPECT_EQ(std::set(laterCells.begin(), laterCells.end()), std::set(firstCells.begin(), firstCells.end()));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 10}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10})->textLabel()->text(), "row 0-10");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10})->frame(), Rect(0, 440, 320, 44));
    // Row 0 no longer has a cell once it has scrolled out.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
}

TEST_F(TableViewTest, DraggingTheTableReusesCellsOfRowsThatLeftTheView) {
    table->visibleCells();
    // The finger moves 220 points up, and the content scrolls by the same 220 points, five rows.
    window->pan({160, 400}, {160, 180}, 8);
    EXPECT_EQ(table->contentOffset(), (Point{0, 220}));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 5}));
    EXPECT_EQ(table->visibleCells().size(), 10U);
    // At offsets between whole rows the view cuts into eleven rows at once, so one extra cell is
    // built during the drag. At the final offset of 220 only ten rows are in view again.
    EXPECT_EQ(source->cellsMade, 11);
}

TEST_F(TableViewTest, DequeueGivesAPooledCellOnlyForItsIdentifierAndUnselected) {
    table->selectRowAtIndexPath(IndexPath{0, 9}, false, UITableViewScrollPosition::None);
    const auto lastRowCell = table->cellForRowAtIndexPath({0, 9});
    ASSERT_TRUE(lastRowCell->isSelected());
    // A height of 396 fits rows 0 to 8, so row 9's cell leaves the view, is hidden and goes into
    // the pool.
    table->setFrame({0, 0, 320, 396});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 9}), nullptr);
    EXPECT_TRUE(lastRowCell->isHidden());
    // The pool is matched by identifier, so "Other" finds nothing. The "Cell" lookup hands out the
    // pooled cell with its selection cleared, and a second lookup finds the pool empty.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
    const auto pooled = table->dequeueReusableCellWithIdentifier("Cell");
    EXPECT_EQ(pooled, lastRowCell);
    EXPECT_FALSE(pooled->isSelected());
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Cell"), nullptr);
}

TEST_F(TableViewTest, CellsWithoutReuseIdentifierLeaveTheTableWhenScrolledOut) {
    class OneOffCells : public UITableViewDataSource {
    public:
        int numberOfRowsInSection(UITableView&, int) override { return 50; }
        std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const IndexPath&) override {
            return std::make_shared<UITableViewCell>();
        }
    };
    const auto oneOff = std::make_shared<OneOffCells>();
    table->setDataSource(oneOff);
    const auto firstCell = table->cellForRowAtIndexPath({0, 0});
    table->setContentOffset({0, 440});
    // Cells built without a reuse identifier leave the table when they scroll out rather than
    // going into the pool, so even a lookup under the empty identifier finds nothing.
    EXPECT_EQ(firstCell->superview(), nullptr);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier(""), nullptr);
}

TEST_F(TableViewTest, DragKeepsScrollingAfterTheTouchedRowLeavesTheView) {
    table->visibleCells();
    // The drag starts on row 0's centre, window point (160, 22), and ends 300 points higher. That
    // row leaves the view well before the finger lifts, yet the whole 300 points are scrolled.
    window->pan(windowCentreOfRow({0, 0}), {160, 22 - 300}, 12);
    EXPECT_EQ(table->contentOffset(), (Point{0, 300}));
}

TEST_F(TableViewTest, SelectionByTheProgramTellsTheDelegateNothing) {
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, UITableViewScrollPosition::None);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    table->selectRowAtIndexPath(IndexPath{0, 4}, false, UITableViewScrollPosition::None);
    // Selecting row 4 by the program moves the selection, so row 3's cell is no longer selected.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    table->deselectRowAtIndexPath({0, 4}, false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());
    // None of the program's select or deselect calls reach the delegate; only touches do.
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(TableViewTest, TouchSelectsTheRowAfterDeselectingThePreviousAndTellsTheDelegate) {
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, UITableViewScrollPosition::None);
    window->tap(windowCentreOfRow({0, 5}));
    // The previous selection is reported as deselected before the new row is reported as selected.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"deselect 0-2", "select 0-5"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 5}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 5})->isSelected());
    // The touch's highlight is gone once the finger has lifted, leaving only the selection.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5})->isHighlighted());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
}

TEST_F(TableViewTest, TouchOnTheSelectedRowSelectsItAgainWithoutDeselecting) {
    window->tap(windowCentreOfRow({0, 1}));
    window->tap(windowCentreOfRow({0, 1}));
    // A tap on the row already selected reports the selection again, with no deselect in between.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"select 0-1", "select 0-1"}));
}

TEST_F(TableViewTest, TouchHighlightsTheRowUntilItLifts) {
    table->visibleCells();
    window->touchDown(windowCentreOfRow({0, 6}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 6})->isHighlighted());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 6})->showsSelection());
    window->touchUp(windowCentreOfRow({0, 6}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 6})->isHighlighted());
}

TEST_F(TableViewTest, DragThatScrollsSelectsNothing) {
    // Dragging from row 6 to row 2 scrolls the content, so the touch counts as a scroll and not as
    // a tap on any row.
    window->pan(windowCentreOfRow({0, 6}), windowCentreOfRow({0, 2}), 6);
    EXPECT_NE(table->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, TouchBelowTheLastRowSelectsNothing) {
    source->rowsPerSection = {3};
    table->reloadData();
    // Three rows end at y 132, so a tap at 300 falls below the last row.
    window->tap({160, 300});
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(TableViewTest, ReloadAsksAgainAndClearsTheSelection) {
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, UITableViewScrollPosition::None);
    source->rowsPerSection = {2};
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->visibleCells().size(), 2U);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    // The ten cells made before the reload are pooled and serve the two rows after it, so
    // cellsMade stays at ten.
    EXPECT_EQ(source->cellsMade, 10);
}

TEST_F(TableViewTest, RowsOfLaterSectionsFollowTheEarlierSections) {
    source->rowsPerSection = {2, 0, 3};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 3);
    // The empty section 1 adds no height, so section 2's first row starts right after section 0's
    // two rows, at 88.
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}), Rect(0, 88, 320, 44));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 100}), (IndexPath{2, 0}));
    // y 100 lies inside row 2-0 (88 to 132) and 43.9 just inside row 0-0. The content ends at 5 ×
    // 44 = 220, and a point on that bottom edge or left of x 0 finds no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 43.9}), (IndexPath{0, 0}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 220}), std::nullopt);
    EXPECT_EQ(table->indexPathForRowAtPoint({-1, 10}), std::nullopt);
    // A row of an empty section has no place, and its rect is the empty Rect.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect());
}

TEST_F(TableViewTest, SelectingARowThatDoesNotExistClearsTheSelection) {
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, UITableViewScrollPosition::None);
    // Section 0 has rows 0 to 99, so row 100 does not exist, and the selection is cleared rather
    // than kept on row 1.
    table->selectRowAtIndexPath(IndexPath{0, 100}, false, UITableViewScrollPosition::None);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

// One scrollToRowAtIndexPath case: the row in section 0, where it should go, the content offset
// before the call and the offset expected after it.
struct ScrollCase {
    const char* name;
    int row;
    UITableViewScrollPosition position;
    double startOffset;
    double offset;

    friend void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }
};

class TableScrollToRow : public TableViewTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(TableScrollToRow, PutsTheRowWhereAskedWithinTheContent) {
    table->setContentOffset({0, GetParam().startOffset});
    table->scrollToRowAtIndexPath({0, GetParam().row}, GetParam().position, false);
    EXPECT_EQ(table->contentOffset(), (Point{0, GetParam().offset}));
    // The row has a cell once it has been scrolled into view.
    EXPECT_NE(table->cellForRowAtIndexPath({0, GetParam().row}), nullptr);
}

// Row 20 spans y 880 to 924 in a 440-point view. Top puts 880 at the top, Middle puts its centre
// 902 at the view's centre (902 − 220 = 682), and Bottom puts 924 at the bottom (484). None
// scrolls only as far as needed to bring the row in, and leaves row 5 (220 to 264) alone when the
// view shows 100 to 540. Offsets are clamped to 0 and to 4400 − 440 = 3960, so row 98 cannot reach
// the top and row 0 cannot reach the bottom.
INSTANTIATE_TEST_SUITE_P(
    Positions, TableScrollToRow,
    ::testing::Values(ScrollCase{"top", 20, UITableViewScrollPosition::Top, 0, 880},
                      ScrollCase{"middle", 20, UITableViewScrollPosition::Middle, 0, 880 + 22 - 220},
                      ScrollCase{"bottom", 20, UITableViewScrollPosition::Bottom, 0, 924 - 440},
                      ScrollCase{"noneBelowScrollsToShowItsBottom", 20, UITableViewScrollPosition::None, 0, 924 - 440},
                      ScrollCase{"noneAboveScrollsToShowItsTop", 3, UITableViewScrollPosition::None, 600, 132},
                      ScrollCase{"noneInViewStays", 5, UITableViewScrollPosition::None, 100, 100},
                      ScrollCase{"topOfTheLastRowsStopsAtTheEnd", 98, UITableViewScrollPosition::Top, 0, 4400 - 440},
                      ScrollCase{"bottomOfTheFirstRowStopsAtTheStart", 0, UITableViewScrollPosition::Bottom, 300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, ProgramSelectionScrollsTheRowIntoViewWhenAsked) {
    table->selectRowAtIndexPath(IndexPath{0, 50}, false, UITableViewScrollPosition::Top);
    // Row 50 starts at 50 × 44 = 2200. Top scrolls it there while still telling the delegate
    // nothing.
    EXPECT_EQ(table->contentOffset(), (Point{0, 2200}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 50})->isSelected());
    EXPECT_TRUE(log->calls.empty());
}

// The app's template strip: a narrow table turned a quarter counter-clockwise about its top left.
TEST_F(TableViewTest, TouchesFindTheirRowInATurnedTable) {
    // With this frame, anchor and turn, the table lies 480 points wide and 60 high across the
    // window, its rows running left to right. Row 2's centre (30, 150) in the table maps to about
    // (180, 270) in the window, and the tap there must be turned back to find row 2.
    table->setFrame({0, 60, 60, 480});
    table->setAnchorPoint({0, 0});
    table->setTransform(AffineTransform::makeRotation(-std::numbers::pi / 2));
    table->setRowHeight(60);
    table->reloadData();
    window->tap(windowCentreOfRow({0, 2}));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"select 0-2"}));
}

TEST_F(TableViewTest, TouchOnACellLandsOnItsContentView) {
    table->visibleCells();
    window->layoutIfNeeded();
    const auto hit = window->hitTest(windowCentreOfRow({0, 1}), nullptr);
    ASSERT_NE(hit, nullptr);
    // The hit goes to the cell's content view rather than to the cell itself.
    EXPECT_EQ(hit->className(), "UITableViewCellContentView");
    EXPECT_EQ(hit, table->cellForRowAtIndexPath({0, 1})->contentView());
}

}  // namespace
}  // namespace platform

/*
 * Checks that section headers in a UITableView take vertical space in the content before their
 * section's rows, that a section whose title is nullopt gets no header, that taps on a header
 * select nothing, and that a reload does not duplicate headers. The fixture's TitledSections is
 * both data source and delegate, and SetUp lays the table out once so headers and cells exist
 * before each test reads them.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UITableView.h"

namespace platform {
namespace {

using testing::WindowTest;

// Three sections of two rows; the middle one has no header title.
class TitledSections : public UITableViewDataSource, public UITableViewDelegate {
public:
    int numberOfSectionsInTableView(UITableView&) override { return 3; }
    int numberOfRowsInSection(UITableView&, int) override { return 2; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const IndexPath&) override {
        return std::make_shared<UITableViewCell>();
    }
    std::optional<std::string> titleForHeaderInSection(UITableView&, int section) override {
        // Section 1 answers nullopt, so the table lays out no header for it and its rows follow
        // section 0's rows directly.
        return section == 1 ? std::nullopt : std::optional<std::string>("Section " + std::to_string(section));
    }
    void didSelectRowAtIndexPath(UITableView&, const IndexPath& indexPath) override { selected.push_back(indexPath); }

    std::vector<IndexPath> selected;
};

class TableHeaders : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(table);
        table->setDataSource(sections);
        table->setDelegate(sections);
        table->layoutIfNeeded();
    }

    std::shared_ptr<UITableView> table = std::make_shared<UITableView>(Rect(0, 0, 320, 440));
    std::shared_ptr<TitledSections> sections = std::make_shared<TitledSections>();
};

TEST_F(TableHeaders, OpenTheirSectionsAndPushTheRowsDown) {
    // With header height H: section 0 spans H plus two 44-point rows, so section 1's first row
    // starts at H + 88 with no header of its own. Section 2's header sits at H + 176 and its
    // second row at 2H + 220, giving a content height of 2H + 264.
    const double header = UITableView::kSectionHeaderHeight;
    const auto first = table->headerViewForSection(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame(), Rect(0, 0, 320, header));
    const auto title = std::dynamic_pointer_cast<UILabel>(first->subviews().at(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Section 0");
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, header, 320, 44));
    EXPECT_EQ(table->headerViewForSection(1), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, header + 88, 320, 44));
    EXPECT_EQ(table->headerViewForSection(2)->frame(), Rect(0, header + 176, 320, header));
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 1}), Rect(0, 2 * header + 220, 320, 44));
    EXPECT_EQ(table->contentSize().height, 2 * header + 264);
}

TEST_F(TableHeaders, AreNoRowsToTouch) {
    // Half the header height from the top lands inside section 0's header, which is not a row.
    window->tap({160, UITableView::kSectionHeaderHeight / 2});
    EXPECT_TRUE(sections->selected.empty());
    EXPECT_EQ(table->indexPathForRowAtPoint({160, 5}), std::nullopt);

    // H + 22 is the middle of row 0-0, just under the header.
    window->tap({160, UITableView::kSectionHeaderHeight + 22});
    EXPECT_EQ(sections->selected, (std::vector<IndexPath>{{0, 0}}));
}

TEST_F(TableHeaders, ComeBackOnceEachAtAReload) {
    table->reloadData();
    int headers = 0;
    for (const auto& subview : table->subviews()) {
        // A header is counted as a subview of the table whose only child is a label. The two
        // titled sections must give exactly two after the reload, not new ones alongside those of
        // the first layout.
        headers += subview->subviews().size() == 1 && std::dynamic_pointer_cast<UILabel>(subview->subviews()[0]) ? 1 : 0;
    }
    EXPECT_EQ(headers, 2);
}

}  // namespace
}  // namespace platform

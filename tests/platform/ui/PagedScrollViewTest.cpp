/*
 * Tests for PagedScrollView, a horizontal pager. It takes its page count, page views and page size
 * from a data source, and tells a delegate about taps, deceleration and the page it comes to rest
 * on. PageSource plays both roles and logs the delegate calls as strings. The fixture adds a
 * 375x667 pager to the window with bouncing turned off. The tests check page frames built from the
 * edge inset and the spacing, reloading, taps on and between pages, where drags come to rest,
 * scrolling by the program, and one delegate shared by a pager and a table.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"

namespace platform {
namespace {

using testing::WindowTest;

// Pages of `pageSize`, each a plain view holding a picture that takes no touches (as the tour's
// pages do); logs what the pager tells it.
class PageSource : public PagedScrollViewDataSource, public PagedScrollViewDelegate {
public:
    int numberOfPagesInPagedScrollView(PagedScrollView&) override { return pages; }
    std::shared_ptr<UIView> viewForPageAtIndex(PagedScrollView&, int index) override {
        auto page = std::make_shared<UIView>(Rect(0, 0, pageSize.width, pageSize.height));
        // Tag 100 + index lets a test tell which index made a view; page 3 has tag 103.
        page->setTag(100 + index);
        // The picture fills the page.
        page->addSubview(std::make_shared<UIImageView>(Rect(0, 0, pageSize.width, pageSize.height)));
        return page;
    }
    Size pageSizeInPagedScrollView(PagedScrollView&) override { return pageSize; }

    void didTapPageAtIndex(PagedScrollView&, int index) override { calls.push_back("tap " + std::to_string(index)); }
    void didEndScrollingAtPage(PagedScrollView&, int index) override {
        calls.push_back("end " + std::to_string(index));
    }
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override {
        // Logs the offset at rest, cut to whole points by the cast.
        calls.push_back("decelerated " + std::to_string(static_cast<int>(scrollView.contentOffset().x)));
    }

    int pages = 4;
    Size pageSize{375, 667};
    std::vector<std::string> calls;
};

class PagedScrollViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(pager);
        pager->setDataSource(source);
        pager->setDelegate(source);
        // With bouncing off, a drag past the first or last page cannot carry the content beyond
        // its edges.
        pager->setBounces(false);
    }

    std::shared_ptr<PagedScrollView> pager = std::make_shared<PagedScrollView>(Rect(0, 0, 375, 667));
    std::shared_ptr<PageSource> source = std::make_shared<PageSource>();
};

TEST_F(PagedScrollViewTest, PagesLieSideBySideAfterTheInsetWithTheSpaceBetweenThem) {
    source->pageSize = {300, 600};
    pager->setSpaceBetweenPages(20);
    pager->setEdgeInset(37.5);
    pager->reloadData();
    ASSERT_EQ(pager->numberOfPages(), 4);
    // Page i begins at inset + i * (width + space). For page 3 that is 37.5 + 3 * 320 = 997.5.
    EXPECT_EQ(pager->viewForPage(0)->frame(), Rect(37.5, 0, 300, 600));
    EXPECT_EQ(pager->viewForPage(3)->frame(), Rect(37.5 + 3 * 320, 0, 300, 600));
    EXPECT_EQ(pager->viewForPage(3)->tag(), 103);
    // The content width is 75 for the two insets, plus 1200 for four pages, plus 60 for three
    // gaps: 1335 in all.
    EXPECT_EQ(pager->contentSize(), (Size{2 * 37.5 + 4 * 300 + 3 * 20, 600}));
    // An index past the last page gives nullptr.
    EXPECT_EQ(pager->viewForPage(4), nullptr);
}

TEST_F(PagedScrollViewTest, ReloadReplacesEveryPage) {
    pager->reloadData();
    const auto oldFirst = pager->viewForPage(0);
    source->pages = 2;
    pager->reloadData();
    EXPECT_EQ(pager->numberOfPages(), 2);
    // Reloading takes the old page views out of the pager.
    EXPECT_EQ(oldFirst->superview(), nullptr);
    // Two full-width pages with no spacing set give 2 * 375 = 750.
    EXPECT_EQ(pager->contentSize().width, 750);
}

TEST_F(PagedScrollViewTest, TapOnAPageTellsTheDelegateItsIndex) {
    pager->reloadData();
    pager->scrollToPage(2, false);
    // Page 2 begins at offset 750, so window x 100 falls on page 2.
    window->tap({100, 200});
    EXPECT_EQ(source->calls, (std::vector<std::string>{"tap 2"}));
    EXPECT_EQ(pager->currentPage(), 2);
}

TEST_F(PagedScrollViewTest, TapInTheSpaceBetweenPagesTellsNothing) {
    source->pageSize = {300, 600};
    pager->setSpaceBetweenPages(20);
    pager->reloadData();
    // With 300-wide pages and a 20-point gap, x 310 lies in the gap, and y 630 lies below the
    // 600-high page.
    window->tap({310, 100});
    window->tap({100, 630});
    EXPECT_TRUE(source->calls.empty());
}

struct DragCase {
    const char* name;
    int startPage;
    // The pan's x distance; negative values drag left, toward later pages.
    double fingerTravel;
    int restingPage;

    friend void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }
};

class PagerDrag : public PagedScrollViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PagerDrag, ComesToRestOnTheNearestPageAndSaysWhich) {
    pager->reloadData();
    pager->scrollToPage(GetParam().startPage, false);
    // The pan runs from x 200 to 200 + fingerTravel in 5 steps.
    window->pan({200, 300}, {200 + GetParam().fingerTravel, 300}, 5);
    const int page = GetParam().restingPage;
    // The pages fill the pager, so page n rests at x n * 375.
    EXPECT_EQ(pager->contentOffset(), (Point{page * 375.0, 0}));
    EXPECT_EQ(pager->currentPage(), page);
    EXPECT_EQ(source->calls,
              (std::vector<std::string>{"decelerated " + std::to_string(page * 375), "end " + std::to_string(page)}));
}

INSTANTIATE_TEST_SUITE_P(Drags, PagerDrag,
                         ::testing::Values(DragCase{"overHalfAPageToTheNext", 0, -190, 1},
                                           DragCase{"underHalfAPageBack", 1, -150, 1},
                                           DragCase{"backToThePrevious", 2, 200, 1},
                                           DragCase{"farOnToTheLastPage", 2, -300, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagedScrollViewTest, PagesNarrowerThanThePagerRestWhereEachBegins) {
    source->pageSize = {300, 600};
    pager->setSpaceBetweenPages(20);
    pager->reloadData();
    // A 200-point drag to the left against a page step of 320 (300 + 20) passes half a step, so
    // the pager rests at 320, where page 1 begins.
    window->pan({300, 300}, {100, 300}, 5);
    EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));
    EXPECT_EQ(source->calls.back(), "end 1");
}

TEST_F(PagedScrollViewTest, ScrollingByTheProgramTellsNothing) {
    pager->reloadData();
    pager->scrollToPage(3, false);
    EXPECT_EQ(pager->contentOffset(), (Point{3 * 375.0, 0}));
    // scrollToPage moves the offset but calls no delegate method.
    EXPECT_TRUE(source->calls.empty());
}

// The advice and result screens serve a pager or a table, and hear of both through one set of
// scroll view calls.
TEST_F(PagedScrollViewTest, OneObjectMayDelegateForAPagerAndATable) {
    // scrollViewDidScroll is declared in both delegate interfaces, so this one override counts
    // scrolls from both views.
    class BothDelegates : public PagedScrollViewDelegate, public UITableViewDelegate {
    public:
        void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
        int scrolls = 0;
    };
    const auto both = std::make_shared<BothDelegates>();
    const auto table = std::make_shared<UITableView>(Rect(0, 0, 100, 100));
    pager->setDelegate(both);
    table->setDelegate(both);
    pager->setContentOffset({10, 0});
    table->setContentOffset({0, 10});
    // Setting the offset counts as a scroll for the pager and for the table alike.
    EXPECT_EQ(both->scrolls, 2);
}

}  // namespace
}  // namespace platform

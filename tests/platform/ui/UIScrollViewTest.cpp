/*
 * Tests UIScrollView's dragging, paging, rubber-band bouncing and programmatic offsets against the
 * delegate callbacks they produce. The fixture fills a 375 x 667 window with a scroll view whose
 * content is four 375-point pages, 1500 x 667 in all. The largest horizontal offset is therefore
 * 1500 - 375 = 1125, and the content cannot scroll vertically. ScrollLog counts didScroll calls,
 * records the drag and deceleration callbacks in order, and notes the x offset at each end of
 * deceleration.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"

namespace platform {
namespace {

using testing::WindowTest;

class ScrollLog : public UIScrollViewDelegate {
public:
    // Only a count is kept because a drag sends one of these per move step.
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override {
        calls.push_back(willDecelerate ? "didEndDragging:decelerating" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override {
        calls.push_back("didEndDecelerating");
        // The offset is taken inside the callback, which shows the content has already settled
        // when deceleration is reported as ended.
        offsetsAtEnd.push_back(scrollView.contentOffset().x);
    }
    int scrolls = 0;
    std::vector<std::string> calls;
    std::vector<double> offsetsAtEnd;
};

// A full-window scroll view of four 375-point pages side by side, each page a plain view holding
// a picture that takes no touches.
class ScrollViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(scroller);
        // The content height equals the view's height, so any vertical finger movement leaves the
        // y offset at 0.
        scroller->setContentSize({4 * 375, 667});
        scroller->setDelegate(log);
        for (int page = 0; page < 4; ++page) {
            auto pageView = std::make_shared<UIView>(Rect(page * 375.0, 0, 375, 667));
            pageView->addSubview(std::make_shared<UIImageView>(Rect(0, 0, 375, 667)));
            scroller->addSubview(pageView);
        }
    }

    std::shared_ptr<UIScrollView> scroller = std::make_shared<UIScrollView>(Rect(0, 0, 375, 667));
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFinger) {
    // The finger moves 120 points left and 50 down. The content follows 1:1 on x, giving offset x
    // = 120, and stays at 0 on y. Each of the 6 steps reports one scroll.
    window->pan({300, 300}, {180, 350}, 6);
    EXPECT_EQ(scroller->contentOffset(), (Point{120, 0}));
    // Without paging, a release inside the content range does not decelerate, so the end-drag
    // callback has no decelerating variant.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
    EXPECT_EQ(log->scrolls, 6);
    EXPECT_FALSE(scroller->isDragging());
}

struct PagingCase {
    const char* name;
    double startOffset;
    double fingerTravel;
    double settledOffset;

    friend void PrintTo(const PagingCase& c, std::ostream* out) { *out << c.name; }
};

class ScrollViewPaging : public ScrollViewTest, public ::testing::WithParamInterface<PagingCase> {};

// With paging on, release snaps to the nearest multiple of 375 and always goes through
// deceleration, even when the snap lands on the start page.
TEST_P(ScrollViewPaging, ReleaseSettlesOnTheNearestPageAndEndsDecelerating) {
    scroller->setPagingEnabled(true);
    scroller->setContentOffset({GetParam().startOffset, 0});
    window->pan({200, 300}, {200 + GetParam().fingerTravel, 300}, 5);
    EXPECT_EQ(scroller->contentOffset(), (Point{GetParam().settledOffset, 0}));
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"willBeginDragging", "didEndDragging:decelerating", "didEndDecelerating"}));
    EXPECT_EQ(log->offsetsAtEnd, (std::vector<double>{GetParam().settledOffset}));
}

// The offset moves opposite to the finger. Starting at 0, travel of -190 gives 190, past half a
// page (187.5), so it settles at 375. Travel of -180 gives 180, so it settles back at 0. From 375,
// +190 gives 185 and settles at 0. Drags beyond 0 or 1125 come back to that limit.
INSTANTIATE_TEST_SUITE_P(
    Drags, ScrollViewPaging,
    ::testing::Values(PagingCase{"moreThanHalfAPage", 0, -190, 375}, PagingCase{"lessThanHalfAPage", 0, -180, 0},
                      PagingCase{"backFromTheSecondPage", 375, 150, 375}, PagingCase{"backToTheFirstPage", 375, 190, 0},
                      PagingCase{"pastTheFirstPage", 0, 120, 0}, PagingCase{"pastTheLastPage", 1125, -150, 1125}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollViewTest, DragPastTheEdgeFollowsAtHalfPaceAndBouncesBack) {
    // The finger moves 100 points right from offset 0, past the left edge. The content follows at
    // half pace, so the offset is -50.
    window->touchDown({100, 300});
    window->touchMove({200, 300});
    EXPECT_EQ(scroller->contentOffset(), (Point{-50, 0}));
    // The release bounces back to 0, and the bounce is reported as deceleration even though paging
    // is off.
    window->touchUp({200, 300});
    EXPECT_EQ(scroller->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"willBeginDragging", "didEndDragging:decelerating", "didEndDecelerating"}));
}

// With bouncing off, a drag that would go below 0 leaves the offset at 0 and produces no delegate
// calls at all, not even willBeginDragging.
TEST_F(ScrollViewTest, WithoutBouncingTheContentStopsAtTheEdge) {
    scroller->setBounces(false);
    window->pan({100, 300}, {200, 300}, 4);
    EXPECT_EQ(scroller->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotMoveOnThatAxis) {
    // The finger moves 40 left and 100 up. Only x moves, to 40, because the content height fits
    // the view.
    window->pan({100, 300}, {60, 200}, 4);
    EXPECT_EQ(scroller->contentOffset(), (Point{40, 0}));
}

TEST_F(ScrollViewTest, ScrollingTurnedOffLetsTheTouchesPass) {
    scroller->setScrollEnabled(false);
    window->pan({300, 300}, {100, 300}, 4);
    EXPECT_EQ(scroller->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ScrollViewTest, OffsetSetByTheProgramReportsAScrollAndNoDrag) {
    // An animated set still reports the new offset at once, moves bounds.origin to the same point,
    // and sends one scroll but no drag callbacks.
    scroller->setContentOffset({750, 0}, true);
    EXPECT_EQ(scroller->contentOffset(), (Point{750, 0}));
    EXPECT_EQ(scroller->bounds().origin, (Point{750, 0}));
    EXPECT_EQ(log->scrolls, 1);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(ScrollViewTest, TapWithoutMovingIsNoDrag) {
    scroller->setPagingEnabled(true);
    // A tap with no movement starts no drag, so paging has nothing to settle and no scroll is
    // reported.
    window->tap({100, 300});
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(log->scrolls, 0);
}

}  // namespace
}  // namespace platform

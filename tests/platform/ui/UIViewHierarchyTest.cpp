/*
 * Checks the UIView tree: the back-to-front order of subviews under each kind of insertion and
 * move, refusal of cycles, and depth-first tag search. It also covers ownership of subviews and
 * gesture recognizers, window-change notices, the window's display version, and when
 * layoutSubviews runs. tagsOf reads the subviews' tags in stacking order, so each order case
 * states its result as a list of tags. The helper views override didMoveToWindow and
 * layoutSubviews only to record calls.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryPrinting.h"

#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {
namespace {

// Reads the direct subviews' tags back to front, so the list shows the stacking order.
std::vector<int> tagsOf(const UIView& view) {
    std::vector<int> tags;
    for (const auto& subview : view.subviews()) {
        tags.push_back(subview->tag());
    }
    return tags;
}

std::shared_ptr<UIView> taggedView(int tag) {
    auto view = std::make_shared<UIView>();
    view->setTag(tag);
    return view;
}

// Members are public: the table's cases change them from outside.
class ViewOrder : public ::testing::Test {
public:
    // Builds the order 1, 2, 3 under parent. d, tag 4, starts outside the tree for the cases that
    // add it.
    void SetUp() override {
        for (const auto& child : {a, b, c}) {
            parent->addSubview(child);
        }
    }
    std::shared_ptr<UIView> parent = taggedView(0);
    std::shared_ptr<UIView> a = taggedView(1);
    std::shared_ptr<UIView> b = taggedView(2);
    std::shared_ptr<UIView> c = taggedView(3);
    std::shared_ptr<UIView> d = taggedView(4);
};

struct OrderCase {
    const char* name;
    std::function<void(ViewOrder&)> change;
    std::vector<int> expected;

    friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

class ViewOrderChange : public ViewOrder, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ViewOrderChange, PutsSubviewsInStackingOrderBackToFront) {
    GetParam().change(*this);
    EXPECT_EQ(tagsOf(*parent), GetParam().expected);
}

// Adding or inserting a view that is already a subview moves it rather than duplicating it, so the
// count stays at three. An index past the end appends, and bringSubviewToFront leaves a view that
// is not a subview alone.
INSTANTIATE_TEST_SUITE_P(
    Changes, ViewOrderChange,
    ::testing::Values(
        OrderCase{"addAppends", [](ViewOrder& t) { t.parent->addSubview(t.d); }, {1, 2, 3, 4}},
        OrderCase{"addingAgainBringsToFront", [](ViewOrder& t) { t.parent->addSubview(t.a); }, {2, 3, 1}},
        OrderCase{"insertAtIndex", [](ViewOrder& t) { t.parent->insertSubviewAtIndex(t.d, 1); }, {1, 4, 2, 3}},
        OrderCase{
            "insertPastTheEndAppends", [](ViewOrder& t) { t.parent->insertSubviewAtIndex(t.d, 99); }, {1, 2, 3, 4}},
        OrderCase{"moveToIndex", [](ViewOrder& t) { t.parent->insertSubviewAtIndex(t.c, 0); }, {3, 1, 2}},
        OrderCase{
            "insertAbove", [](ViewOrder& t) { t.parent->insertSubviewAboveSubview(t.d, t.a.get()); }, {1, 4, 2, 3}},
        OrderCase{"moveAbove", [](ViewOrder& t) { t.parent->insertSubviewAboveSubview(t.a, t.c.get()); }, {2, 3, 1}},
        OrderCase{
            "insertBelow", [](ViewOrder& t) { t.parent->insertSubviewBelowSubview(t.d, t.c.get()); }, {1, 2, 4, 3}},
        OrderCase{"moveBelow", [](ViewOrder& t) { t.parent->insertSubviewBelowSubview(t.c, t.a.get()); }, {3, 1, 2}},
        OrderCase{"bringToFront", [](ViewOrder& t) { t.parent->bringSubviewToFront(t.a.get()); }, {2, 3, 1}},
        OrderCase{"sendToBack", [](ViewOrder& t) { t.parent->sendSubviewToBack(t.c.get()); }, {3, 1, 2}},
        OrderCase{"remove", [](ViewOrder& t) { t.b->removeFromSuperview(); }, {1, 3}},
        OrderCase{
            "bringingAStrangerDoesNothing", [](ViewOrder& t) { t.parent->bringSubviewToFront(t.d.get()); }, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewOrder, AddingASubviewOfAnotherViewMovesIt) {
    auto other = taggedView(9);
    // Adding b to another view takes it out of parent first, so parent keeps only a and c.
    other->addSubview(b);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{1, 3}));
    EXPECT_EQ(b->superview(), other);
}

TEST_F(ViewOrder, AddingAnAncestorOrItselfIsRefused) {
    a->addSubview(d);
    // d now sits under a, which sits under parent, so making parent a subview of d would close a
    // loop. Both that and adding d to itself are refused and change nothing.
    d->addSubview(parent);
    d->addSubview(d);
    EXPECT_TRUE(d->subviews().empty());
    EXPECT_EQ(parent->superview(), nullptr);
}

TEST(ViewWithTag, SearchesDepthFirstStartingWithTheViewItself) {
    auto root = taggedView(7);
    auto first = taggedView(1);
    auto deep = taggedView(2);
    auto second = taggedView(2);
    root->addSubview(first);
    first->addSubview(deep);
    root->addSubview(second);
    EXPECT_EQ(root->viewWithTag(7), root);
    // Search is pre-order. deep, under the first subview, is found before second, which carries
    // the same tag, and a view that has the tag itself returns itself.
    EXPECT_EQ(root->viewWithTag(2), deep);
    EXPECT_EQ(second->viewWithTag(2), second);
    EXPECT_EQ(root->viewWithTag(3), nullptr);
}

TEST(ViewOwnership, RemovingAViewFromItsSuperviewReleasesIt) {
    auto parent = std::make_shared<UIView>();
    std::weak_ptr<UIView> child;
    std::weak_ptr<UIGestureRecognizer> recognizer;
    {
        auto made = std::make_shared<UIView>();
        auto tap = std::make_shared<UITapGestureRecognizer>();
        made->addGestureRecognizer(tap);
        parent->addSubview(made);
        child = made;
        recognizer = tap;
    }
    ASSERT_FALSE(child.expired());
    // Once the block ends, parent holds the child and the child holds the recognizer. Removing the
    // child from parent releases both.
    child.lock()->removeFromSuperview();
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(recognizer.expired());
}

TEST(ViewOwnership, SubviewsDoNotKeepTheirSuperviewAlive) {
    auto child = std::make_shared<UIView>();
    {
        auto parent = std::make_shared<UIView>();
        parent->addSubview(child);
    }
    // The superview link does not own parent, so once parent's last pointer goes, child's
    // superview reads null.
    EXPECT_EQ(child->superview(), nullptr);
}

class WindowWatchingView : public UIView {
public:
    std::vector<bool> movesIntoAWindow;

protected:
    // Records, at each window change, whether the view is now in a window.
    void didMoveToWindow() override { movesIntoAWindow.push_back(window() != nullptr); }
};

TEST(ViewWindow, WholeTreeHearsWhenItJoinsAndLeavesAWindow) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 100, 100));
    auto branch = std::make_shared<UIView>();
    auto leaf = std::make_shared<WindowWatchingView>();
    branch->addSubview(leaf);
    // Adding leaf to a branch outside any window is no window change, so nothing is recorded.
    EXPECT_TRUE(leaf->movesIntoAWindow.empty());
    window->addSubview(branch);
    EXPECT_EQ(leaf->window(), window);
    branch->removeFromSuperview();
    EXPECT_EQ(leaf->window(), nullptr);
    // Adding and removing branch reaches leaf, one level further down: one notice on the way in,
    // one on the way out.
    EXPECT_EQ(leaf->movesIntoAWindow, (std::vector<bool>{true, false}));
}

TEST(ViewWindow, MovingWithinTheSameWindowIsNoWindowChange) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 100, 100));
    auto first = std::make_shared<UIView>();
    auto second = std::make_shared<UIView>();
    auto leaf = std::make_shared<WindowWatchingView>();
    window->addSubview(first);
    window->addSubview(second);
    first->addSubview(leaf);
    second->addSubview(leaf);
    // Moving leaf between two views of the same window keeps its window, so only the first move
    // into the window is recorded.
    EXPECT_EQ(leaf->movesIntoAWindow, (std::vector<bool>{true}));
}

struct VisibleChangeCase {
    const char* name;
    std::function<void(UIView&)> change;

    friend void PrintTo(const VisibleChangeCase& c, std::ostream* out) { *out << c.name; }
};

class WindowDisplayVersion : public ::testing::TestWithParam<VisibleChangeCase> {};

TEST_P(WindowDisplayVersion, GoesUpWithAVisibleChangeDeepInTheTree) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 100, 100));
    auto branch = std::make_shared<UIView>(Rect(0, 0, 50, 50));
    auto leaf = std::make_shared<UIView>(Rect(0, 0, 10, 10));
    window->addSubview(branch);
    branch->addSubview(leaf);
    const auto before = window->displayVersion();
    // Each case changes only the leaf, two levels below the window, yet the window's display
    // version must rise.
    GetParam().change(*leaf);
    EXPECT_GT(window->displayVersion(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WindowDisplayVersion,
    ::testing::Values(VisibleChangeCase{"frame", [](UIView& v) { v.setFrame(Rect(1, 1, 10, 10)); }},
                      VisibleChangeCase{"transform",
                                        [](UIView& v) { v.setTransform(AffineTransform::makeScale(2, 2)); }},
                      VisibleChangeCase{"hidden", [](UIView& v) { v.setHidden(true); }},
                      VisibleChangeCase{"alpha", [](UIView& v) { v.setAlpha(0.5); }},
                      VisibleChangeCase{"background", [](UIView& v) { v.setBackgroundColor(UIColor::white()); }},
                      VisibleChangeCase{"border", [](UIView& v) { v.setBorderWidth(3); }},
                      VisibleChangeCase{"newSubview", [](UIView& v) { v.addSubview(std::make_shared<UIView>()); }},
                      VisibleChangeCase{"removal", [](UIView& v) { v.removeFromSuperview(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowDisplayVersion, StaysWhenNothingVisibleChanges) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 100, 100));
    auto view = std::make_shared<UIView>(Rect(0, 0, 10, 10));
    auto outside = std::make_shared<UIView>();
    window->addSubview(view);
    const auto before = window->displayVersion();
    // Setting the frame the view already has, changing a tag, and hiding a view outside the window
    // are no visible change to this window, so its version stays.
    view->setFrame(Rect(0, 0, 10, 10));
    view->setTag(5);
    outside->setHidden(true);
    EXPECT_EQ(window->displayVersion(), before);
}

class LayoutCountingView : public UIView {
public:
    using UIView::UIView;
    int layouts = 0;

protected:
    // Counts passes and lays nothing out, so the count shows exactly when the view is laid out.
    void layoutSubviews() override { ++layouts; }
};

TEST(ViewLayout, RunsOnceAfterAResizeAndNotAfterAMove) {
    auto view = std::make_shared<LayoutCountingView>(Rect(0, 0, 10, 10));
    // A new view needs layout, so this first call runs one pass. The move to (5, 5) keeps the size
    // and asks for none.
    view->layoutIfNeeded();
    view->setFrame(Rect(5, 5, 10, 10));
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    view->setFrame(Rect(5, 5, 20, 10));
    // A resize asks for layout once; the second layoutIfNeeded finds nothing left to do.
    view->layoutIfNeeded();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
}

TEST(ViewLayout, RootPassReachesADeepViewThatAsksAndOnlyIt) {
    auto root = std::make_shared<LayoutCountingView>(Rect(0, 0, 100, 100));
    auto middle = std::make_shared<LayoutCountingView>(Rect(0, 0, 50, 50));
    auto deep = std::make_shared<LayoutCountingView>(Rect(0, 0, 10, 10));
    auto sibling = std::make_shared<LayoutCountingView>(Rect(50, 50, 10, 10));
    root->addSubview(middle);
    middle->addSubview(deep);
    root->addSubview(sibling);
    root->layoutIfNeeded();
    ASSERT_EQ(deep->layouts, 1);

    // Only deep asks for layout. The pass from root must reach it through middle without laying
    // out root, middle or sibling again.
    deep->setNeedsLayout();
    root->layoutIfNeeded();

    EXPECT_EQ(deep->layouts, 2);
    EXPECT_EQ(middle->layouts, 1);
    EXPECT_EQ(sibling->layouts, 1);
    EXPECT_EQ(root->layouts, 1);
}

}  // namespace
}  // namespace platform

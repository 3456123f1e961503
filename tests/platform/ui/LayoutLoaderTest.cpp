/*
 * Checks the layout loader end to end: a screen's view() reads layouts/LayoutFixtureScreen.json
 * from the main bundle, builds the view tree, sets each view type's properties, binds named
 * outlets weakly and wires control actions to selectors the screen answers. Each test writes its
 * layout into a temporary directory that SetUp makes the bundle's resource path, then asks for the
 * view. The broken cases must each log exactly one line naming the file, the JSON path of the
 * field and the problem, and leave a plain 375 × 667 view with no subviews and no outlets bound.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "UITestSupport.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"
#include "support/TempDir.h"

namespace platform::testing {
namespace {

// The screen under test: outlet names map to its weak members through a static OutletTable and
// selectors to its methods through an ActionTable, and these tables answer bindOutlet,
// respondsToAction and performAction.
class LayoutFixtureScreen : public UIViewController {
public:
    std::string_view className() const override { return "LayoutFixtureScreen"; }
    std::string_view layoutName() const override { return "LayoutFixtureScreen"; }

    OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<UIView>& view) override {
        // Built once on first call and shared by every instance; the broken cases below expect an
        // unknown name, or a view of the wrong type for the member, to be rejected.
        static const OutletTable<LayoutFixtureScreen> outlets{{"nextBtn", &LayoutFixtureScreen::nextBtn},
                                                              {"titleLabel", &LayoutFixtureScreen::titleLabel},
                                                              {"anyView", &LayoutFixtureScreen::anyView}};
        return outlets.bind(*this, name, view);
    }
    // Both hooks consult the same table, so a selector the screen says it answers is one it can
    // perform.
    bool respondsToAction(std::string_view selector) const override { return actions().contains(selector); }
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override {
        return actions().perform(*this, selector, sender, event);
    }

    // Records which button fired so a test can compare it with the bound outlet.
    void nextBtnPressed(UIButton& sender) { pressedBy.push_back(&sender); }

    // Weak, so the view tree rather than the screen owns the views and an outlet expires once its
    // view leaves the tree.
    std::weak_ptr<UIButton> nextBtn;
    std::weak_ptr<UILabel> titleLabel;
    std::weak_ptr<UIView> anyView;
    // Raw pointers kept only to compare identity.
    std::vector<UIButton*> pressedBy;

private:
    static const ActionTable<LayoutFixtureScreen>& actions() {
        static const ActionTable<LayoutFixtureScreen> table{{"nextBtnPressed:", &LayoutFixtureScreen::nextBtnPressed}};
        return table;
    }
};

class LayoutFiles : public ScreenTest {
protected:
    // The resource path is swapped for the temporary directory after the base setup and put back
    // in TearDown before the base teardown, so later tests see the previous path.
    void SetUp() override {
        ScreenTest::SetUp();
        previousResources = Bundle::main().resourcePath();
        Bundle::main().setResourcePath(bundle.path());
    }

    void TearDown() override {
        Bundle::main().setResourcePath(previousResources);
        ScreenTest::TearDown();
    }

    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any view() call reads it.
    void writeLayout(const std::string& text) {
        std::filesystem::create_directories(bundle.file("layouts"));
        std::ofstream(bundle.file("layouts/LayoutFixtureScreen.json")) << text;
    }

    // The full path, which the log line names when the file exists.
    std::string layoutPath() const { return bundle.file("layouts/LayoutFixtureScreen.json"); }

    // Keeps only the loader's own lines, those starting with "Layout file", so other output in the
    // capture cannot change the counts.
    std::vector<std::string> layoutLines(const SystemLogCapture& capture) const {
        std::vector<std::string> lines;
        for (const std::string& line : capture.lines()) {
            if (line.starts_with("Layout file")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    testsupport::TempDir bundle;
    std::string previousResources;
    // A fresh screen per test; its view is not built until view() is first called.
    std::shared_ptr<LayoutFixtureScreen> screen = std::make_shared<LayoutFixtureScreen>();
};

TEST_F(LayoutFiles, LoadViewBuildsTheTreeAndBindsOutlets) {
    writeLayout(R"({
        "backgroundColor": "#102030",
        "subviews": [
            {"type": "UILabel", "outlet": "titleLabel", "frame": [10, 20, 200, 30], "text": "提示",
             "fontSize": 20, "bold": true, "textColor": "#FF000080", "alignment": "center", "numberOfLines": 0},
            {"type": "UIView", "tag": 3, "alpha": 0.5, "hidden": true, "subviews": [
                {"type": "UIButton", "outlet": "nextBtn", "frame": [20, 600, 335, 44], "tag": 7,
                 "title": {"normal": "Next", "highlighted": "Go"}, "titleColor": "#333333",
                 "actions": [{"event": "touchUpInside", "selector": "nextBtnPressed:"}]}]}
        ]})");

    // The first call to view() loads the layout; the root takes the default 375 × 667 frame
    // because the file gives none.
    const auto view = screen->view();

    EXPECT_EQ(view->frame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(view->backgroundColor(), UIColor::hex(0x102030));
    ASSERT_EQ(view->subviews().size(), 2U);
    const auto label = screen->titleLabel.lock();
    // Subviews keep their file order, so the label comes first and the group second.
    ASSERT_EQ(label, view->subviews()[0]);
    EXPECT_EQ(label->frame(), Rect(10, 20, 200, 30));
    EXPECT_EQ(label->text(), "提示");
    EXPECT_EQ(label->font(), UIFont::boldSystemFontOfSize(20));
    // The fourth hex pair is alpha: 0x80 = 128, so 128 / 255 on a red of 1.
    EXPECT_EQ(label->textColor(), UIColor::rgba(1, 0, 0, 128 / 255.0));
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::Center);
    EXPECT_EQ(label->numberOfLines(), 0);
    // The button sits inside the group, so only the group counts among the root's two subviews.
    const auto group = view->viewWithTag(3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha(), 0.5);
    EXPECT_TRUE(group->isHidden());
    const auto button = screen->nextBtn.lock();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->superview(), group);
    EXPECT_EQ(button->tag(), 7);
    EXPECT_EQ(button->titleForState(UIControlState::Normal), "Next");
    EXPECT_EQ(button->titleForState(UIControlState::Highlighted), "Go");
    EXPECT_EQ(button->titleColorForState(UIControlState::Normal), UIColor::hex(0x333333));
}

TEST_F(LayoutFiles, TouchingALayoutButtonSendsItsActionToTheScreenThroughTheActionHook) {
    writeLayout(R"({"subviews": [{"type": "UIButton", "outlet": "nextBtn", "frame": [20, 600, 335, 44],
        "actions": [{"event": "touchUpInside", "selector": "nextBtnPressed:"}]}]})");
    auto hooked = makeLog();
    UIControl::installActionHook([hooked](std::string_view selector) { hooked->emplace_back(selector); });
    // Becoming the root view controller puts the screen's loaded view in the window, so the tap
    // can reach the button.
    window->setRootViewController(screen);

    // (100, 620) lies within the button's frame, x 20–355 and y 600–644.
    window->tap({100, 620});

    // The hook sees the selector once, and the screen's method runs with the button bound to
    // nextBtn as sender.
    EXPECT_EQ(*hooked, (std::vector<std::string>{"nextBtnPressed:"}));
    ASSERT_EQ(screen->pressedBy.size(), 1U);
    EXPECT_EQ(screen->pressedBy.front(), screen->nextBtn.lock().get());
}

TEST_F(LayoutFiles, OutletsDoNotKeepTheirViewsAlive) {
    writeLayout(R"({"subviews": [{"type": "UILabel", "outlet": "titleLabel"}]})");
    // Removing the view drops the tree's strong reference; nothing else holds the label, so the
    // weak outlet expires.
    screen->view()->subviews().front()->removeFromSuperview();

    EXPECT_TRUE(screen->titleLabel.expired());
}

TEST_F(LayoutFiles, SetsThePropertiesOfEachViewType) {
    // A 4 × 3 PNG under images/, which the layout names without extension as layout_dot.
    std::filesystem::create_directories(bundle.file("images"));
    const auto png = UIImagePNGRepresentation(*imageOfSize(4, 3));
    ASSERT_TRUE(png.has_value());
    std::ofstream(bundle.file("images/layout_dot.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    writeLayout(R"({"subviews": [
        {"type": "UISlider", "value": 7, "maximumValue": 10, "minimumValue": 5, "continuous": false},
        {"type": "UISwitch", "on": true, "enabled": false},
        {"type": "UIScrollView", "contentSize": [750, 300], "pagingEnabled": true, "bounces": false},
        {"type": "UIPageControl", "numberOfPages": 3, "currentPage": 2},
        {"type": "UIActivityIndicatorView", "style": "whiteLarge", "animating": true},
        {"type": "UIImageView", "image": "layout_dot", "highlightedImage": "no_such_image", "contentMode": "scaleAspectFit"},
        {"type": "UIButton", "backgroundImage": {"normal": "layout_dot"}, "showsTouchWhenHighlighted": true}
    ]})");
    // Capture starts before view() so the line logged while loading is recorded.
    SystemLogCapture capture;

    const auto& views = screen->view()->subviews();

    ASSERT_EQ(views.size(), 7U);
    const auto slider = std::dynamic_pointer_cast<UISlider>(views[0]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimumValue(), 5);
    EXPECT_EQ(slider->maximumValue(), 10);
    // The value 7 is listed before the 5–10 range yet reads back as 7, so field order in the file
    // does not lose it.
    EXPECT_EQ(slider->value(), 7);
    EXPECT_FALSE(slider->isContinuous());
    const auto toggle = std::dynamic_pointer_cast<UISwitch>(views[1]);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->isEnabled());
    const auto scroller = std::dynamic_pointer_cast<UIScrollView>(views[2]);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->contentSize(), Size(750, 300));
    EXPECT_TRUE(scroller->isPagingEnabled());
    EXPECT_FALSE(scroller->bounces());
    const auto pages = std::dynamic_pointer_cast<UIPageControl>(views[3]);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->numberOfPages(), 3);
    EXPECT_EQ(pages->currentPage(), 2);
    const auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(views[4]);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_TRUE(spinner->isAnimating());
    const auto picture = std::dynamic_pointer_cast<UIImageView>(views[5]);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->image(), nullptr);
    EXPECT_EQ(picture->image()->size(), Size(4, 3));
    // An image name that cannot be found leaves the property empty and logs one line, without
    // throwing away the layout as the broken cases below do.
    EXPECT_EQ(picture->highlightedImage(), nullptr);
    EXPECT_EQ(picture->contentMode(), UIViewContentMode::ScaleAspectFit);
    const auto button = std::dynamic_pointer_cast<UIButton>(views[6]);
    ASSERT_NE(button, nullptr);
    // The same image name used on the button yields an image equal to the image view's.
    EXPECT_EQ(button->backgroundImageForState(UIControlState::Normal), picture->image());
    EXPECT_TRUE(button->showsTouchWhenHighlighted());
    const auto lines = layoutLines(capture);
    ASSERT_EQ(lines.size(), 1U);
    // The line names the field by its JSON path, index 5 of subviews, and the name that was not
    // found.
    EXPECT_NE(lines[0].find("subviews[5].highlightedImage"), std::string::npos);
    EXPECT_NE(lines[0].find("no_such_image"), std::string::npos);
}

// A broken layout file (or none), and the field its one log line names.
struct BrokenLayout {
    // Suffix for the generated test name.
    std::string name;
    // File text to write, or nullopt to write no file at all.
    std::optional<std::string> contents;
    // JSON path expected in the log line; empty for file-level problems, where find of an empty
    // string matches at position 0 and so always passes.
    std::string field;
    // Text expected in the line's description of the problem.
    std::string problem;
};

class BrokenLayoutFiles : public LayoutFiles, public ::testing::WithParamInterface<BrokenLayout> {};

TEST_P(BrokenLayoutFiles, LogOneLineNamingFileAndFieldAndLeaveAPlainView) {
    const BrokenLayout& broken = GetParam();
    // Without contents no file is written, which gives the missing-file case.
    if (broken.contents) {
        writeLayout(*broken.contents);
    }
    SystemLogCapture capture;

    const auto view = screen->view();

    const auto lines = layoutLines(capture);
    ASSERT_EQ(lines.size(), 1U);
    const std::string& line = lines.front();
    // A missing file has no full path to show, so the line is expected to carry the relative
    // layout path instead.
    EXPECT_NE(line.find(broken.contents ? layoutPath() : "layouts/LayoutFixtureScreen.json"), std::string::npos) << line;
    EXPECT_NE(line.find(broken.field), std::string::npos) << line;
    EXPECT_NE(line.find(broken.problem), std::string::npos) << line;
    // Any failure throws away the whole tree: the root is a plain UIView with the default frame
    // and no subviews, even where earlier fields were valid.
    EXPECT_EQ(std::string(view->className()), "UIView");
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(view->frame(), Rect(0, 0, 375, 667));
    // No outlet stays bound, even in UnknownSelector, whose valid first subview names titleLabel.
    EXPECT_TRUE(screen->nextBtn.expired());
    EXPECT_TRUE(screen->titleLabel.expired());
}

// Each case breaks one rule, from a missing or unparsable file through an unknown type, field or
// outlet to an action on a view that is no control, and expects the field named by its JSON path,
// nested ones as subviews[0].subviews[1].alpha. BadColour gives only five hex digits; BadFrame
// gives three numbers where four are needed.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenLayoutFiles,
    ::testing::Values(
        BrokenLayout{"MissingFile", std::nullopt, "", "missing from the bundle"},
        BrokenLayout{"NotJson", R"({"subviews": [)", "", "not valid JSON"},
        BrokenLayout{"TopIsNoObject", "[1, 2]", "", "does not hold an object"},
        BrokenLayout{"MissingType", R"({"subviews": [{"frame": [0, 0, 10, 10]}]})", "\"subviews[0].type\"", "missing"},
        BrokenLayout{"UnknownType", R"({"subviews": [{"type": "UIFancyView"}]})", "\"subviews[0].type\"",
                     "UIFancyView"},
        BrokenLayout{"WrongKindOfValue", R"({"subviews": [{"type": "UILabel", "text": 5}]})",
                     "\"subviews[0].text\"", "expects a text"},
        BrokenLayout{"BadColour", R"({"backgroundColor": "#12345"})", "\"backgroundColor\"", "expects a colour"},
        BrokenLayout{"BadFrame", R"({"subviews": [{"type": "UIView", "frame": [0, 0, 10]}]})",
                     "\"subviews[0].frame\"", "[x, y, width, height]"},
        BrokenLayout{"UnknownField", R"({"subviews": [{"type": "UILabel", "colour": "#FFFFFF"}]})",
                     "\"subviews[0].colour\"", "not a field of UILabel"},
        BrokenLayout{"FieldOfAnotherType", R"({"subviews": [{"type": "UIView", "text": "x"}]})",
                     "\"subviews[0].text\"", "not a field of UIView"},
        BrokenLayout{"NestedField",
                     R"({"subviews": [{"type": "UIView", "subviews": [{"type": "UIView"}, {"type": "UIView", "alpha": "x"}]}]})",
                     "\"subviews[0].subviews[1].alpha\"", "expects a number"},
        BrokenLayout{"UnknownOutlet", R"({"subviews": [{"type": "UILabel", "outlet": "subtitleLabel"}]})",
                     "\"subviews[0].outlet\"", "no outlet \"subtitleLabel\""},
        BrokenLayout{"OutletOfAnotherClass", R"({"subviews": [{"type": "UILabel", "outlet": "nextBtn"}]})",
                     "\"subviews[0].outlet\"", "does not take a UILabel"},
        BrokenLayout{"UnknownSelector",
                     R"({"subviews": [{"type": "UILabel", "outlet": "titleLabel"},
                         {"type": "UIButton", "actions": [{"event": "touchUpInside", "selector": "nope:"}]}]})",
                     "\"subviews[1].actions[0].selector\"", "no action \"nope:\""},
        BrokenLayout{"ActionWithoutEvent",
                     R"({"subviews": [{"type": "UIButton", "actions": [{"selector": "nextBtnPressed:"}]}]})",
                     "\"subviews[0].actions[0].event\"", "missing"},
        BrokenLayout{"ActionOnAViewThatIsNoControl",
                     R"({"subviews": [{"type": "UILabel", "actions": [{"event": "touchUpInside", "selector": "nextBtnPressed:"}]}]})",
                     "\"subviews[0].actions\"", "only controls"}),
    [](const ::testing::TestParamInfo<BrokenLayout>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::testing

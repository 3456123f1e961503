// The headless view layer: building a 2000-view tree, hit-testing and tapping points in a window
// holding it, and loading a 30-view screen from its layout file.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDir.h"

namespace {

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

// 20 sections stacked down the window, each with 9 rows side by side, each with 10 leaves stacked
// down the row: 20 + 180 + 1800 = 2000 views, four kinds of leaf taking turns.
constexpr int kSections = 20;
constexpr int kRowsPerSection = 9;
constexpr int kLeavesPerRow = 10;
constexpr int kViewCount = kSections + kSections * kRowsPerSection + kSections * kRowsPerSection * kLeavesPerRow;
const Rect kWindowFrame(0, 0, 900, 2000);

std::shared_ptr<platform::UIView> makeLeaf(int index, Rect frame) {
    std::shared_ptr<platform::UIView> leaf;
    switch (index % 4) {
        case 0: {
            auto label = std::make_shared<platform::UILabel>(frame);
            label->setText("Label " + std::to_string(index));
            leaf = label;
            break;
        }
        case 1: {
            auto button = std::make_shared<platform::UIButton>(frame);
            button->setTitle("Button", platform::UIControlState::Normal);
            leaf = button;
            break;
        }
        case 2:
            leaf = std::make_shared<platform::UIImageView>(frame);
            break;
        default:
            leaf = std::make_shared<platform::UIView>(frame);
            leaf->setBackgroundColor(platform::UIColor::black());
    }
    if (index % 7 == 0) {
        leaf->setTransform(AffineTransform::makeRotation(0.2));
    }
    leaf->setHidden(index % 13 == 0);
    return leaf;
}

std::shared_ptr<platform::UIView> buildTree(Rect frame) {
    auto root = std::make_shared<platform::UIView>(frame);
    const double sectionHeight = frame.size.height / kSections;
    const double rowWidth = frame.size.width / kRowsPerSection;
    const double leafHeight = sectionHeight / kLeavesPerRow;
    int leafIndex = 0;
    for (int section = 0; section < kSections; ++section) {
        auto sectionView = std::make_shared<platform::UIView>(Rect(0, section * sectionHeight, frame.size.width, sectionHeight));
        for (int row = 0; row < kRowsPerSection; ++row) {
            auto rowView = std::make_shared<platform::UIView>(Rect(row * rowWidth, 0, rowWidth, sectionHeight));
            if (row % 5 == 0) {
                rowView->setTransform(AffineTransform::makeScale(0.9, 0.9));
            }
            for (int leaf = 0; leaf < kLeavesPerRow; ++leaf) {
                rowView->addSubview(makeLeaf(leafIndex++, Rect(2, leaf * leafHeight, rowWidth - 4, leafHeight - 1)));
            }
            sectionView->addSubview(rowView);
        }
        root->addSubview(sectionView);
    }
    return root;
}

std::vector<Point> spreadPoints(Rect area, int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(area.origin.x, area.origin.x + area.size.width);
    std::uniform_real_distribution<double> y(area.origin.y, area.origin.y + area.size.height);
    std::vector<Point> points;
    for (int index = 0; index < count; ++index) {
        points.emplace_back(x(random), y(random));
    }
    return points;
}

void buildViewTree(benchmark::State& state) {
    for (auto _ : state) {
        auto root = buildTree(kWindowFrame);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kViewCount);
}
BENCHMARK(buildViewTree)->Unit(benchmark::kMicrosecond);

// A visible window holding the 2000-view tree, and points to aim at.
struct TreeWindow {
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(kWindowFrame);
    std::vector<Point> points = spreadPoints(kWindowFrame, 1024);

    TreeWindow() {
        window->addSubview(buildTree(kWindowFrame));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
};

void hitTestWindowTree(benchmark::State& state) {
    TreeWindow tree;
    std::size_t next = 0;
    int buttonHits = 0;
    for (auto _ : state) {
        const auto hit = tree.window->hitTest(tree.points[next++ % tree.points.size()], nullptr);
        buttonHits += dynamic_cast<const platform::UIButton*>(hit.get()) != nullptr ? 1 : 0;
    }
    // The share of points that reached a leaf button, showing the search went down to the leaves.
    state.counters["onButton"] = benchmark::Counter(buttonHits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(hitTestWindowTree);

// The window's touch entry for a down and an up: each event walks the whole tree for layout first,
// then hit-tests and lets the control track the finger.
void tapWindowTree(benchmark::State& state) {
    TreeWindow tree;
    std::size_t next = 0;
    for (auto _ : state) {
        tree.window->tap(tree.points[next++ % tree.points.size()]);
    }
}
BENCHMARK(tapWindowTree);

// 30 views: the screen's view, a background, a header, a scroll view of four cards and a footer of
// controls.
constexpr const char* kScreenLayout = R"({
  "backgroundColor": "#F4F4F4",
  "subviews": [
    {"type": "UIImageView", "frame": [0, 0, 375, 667], "contentMode": "scaleAspectFill", "outlet": "backImage"},
    {"type": "UIView", "frame": [0, 0, 375, 64], "backgroundColor": "#FFFFFFE0", "subviews": [
      {"type": "UILabel", "frame": [80, 20, 215, 44], "text": "Catalogue", "fontSize": 18, "bold": true,
       "alignment": "center", "outlet": "titleLabel"},
      {"type": "UIButton", "frame": [0, 20, 60, 44], "title": "Back",
       "actions": [{"event": "touchUpInside", "selector": "backPressed:"}]},
      {"type": "UIButton", "frame": [315, 20, 60, 44], "outlet": "nextBtn",
       "title": {"normal": "Next", "highlighted": "Next", "disabled": "Wait"}, "titleColor": "#333333FF",
       "actions": [{"event": "touchUpInside", "selector": "nextPressed:"}]}]},
    {"type": "UIScrollView", "frame": [0, 64, 375, 480], "contentSize": [375, 960], "bounces": true,
     "outlet": "scrollView", "subviews": [
      {"type": "UIView", "frame": [10, 10, 355, 220], "cornerRadius": 8, "clipsToBounds": true, "subviews": [
        {"type": "UIImageView", "frame": [0, 0, 355, 160], "contentMode": "scaleAspectFit"},
        {"type": "UILabel", "frame": [10, 165, 250, 40], "text": "Arched", "numberOfLines": 2},
        {"type": "UIButton", "frame": [270, 170, 75, 40], "tag": 1, "title": "Try",
         "actions": [{"event": "touchUpInside", "selector": "cardPressed:"}]}]},
      {"type": "UIView", "frame": [10, 240, 355, 220], "cornerRadius": 8, "clipsToBounds": true, "subviews": [
        {"type": "UIImageView", "frame": [0, 0, 355, 160], "contentMode": "scaleAspectFit"},
        {"type": "UILabel", "frame": [10, 165, 250, 40], "text": "Straight", "numberOfLines": 2},
        {"type": "UIButton", "frame": [270, 170, 75, 40], "tag": 2, "title": "Try",
         "actions": [{"event": "touchUpInside", "selector": "cardPressed:"}]}]},
      {"type": "UIView", "frame": [10, 470, 355, 220], "cornerRadius": 8, "clipsToBounds": true, "subviews": [
        {"type": "UIImageView", "frame": [0, 0, 355, 160], "contentMode": "scaleAspectFit"},
        {"type": "UILabel", "frame": [10, 165, 250, 40], "text": "Soft angled", "numberOfLines": 2},
        {"type": "UIButton", "frame": [270, 170, 75, 40], "tag": 3, "title": "Try",
         "actions": [{"event": "touchUpInside", "selector": "cardPressed:"}]}]},
      {"type": "UIView", "frame": [10, 700, 355, 220], "cornerRadius": 8, "clipsToBounds": true, "subviews": [
        {"type": "UIImageView", "frame": [0, 0, 355, 160], "contentMode": "scaleAspectFit"},
        {"type": "UILabel", "frame": [10, 165, 250, 40], "text": "Rounded", "numberOfLines": 2},
        {"type": "UIButton", "frame": [270, 170, 75, 40], "tag": 4, "title": "Try",
         "actions": [{"event": "touchUpInside", "selector": "cardPressed:"}]}]}]},
    {"type": "UIView", "frame": [0, 544, 375, 123], "backgroundColor": "#FFFFFF", "subviews": [
      {"type": "UISlider", "frame": [20, 10, 240, 30], "minimumValue": 0, "maximumValue": 1, "value": 0.5,
       "outlet": "slider", "actions": [{"event": "valueChanged", "selector": "sliderChanged:"}]},
      {"type": "UISwitch", "frame": [290, 10, 60, 30], "on": true,
       "actions": [{"event": "valueChanged", "selector": "switchChanged:"}]},
      {"type": "UIPageControl", "frame": [100, 45, 175, 20], "numberOfPages": 4, "currentPage": 0},
      {"type": "UIActivityIndicatorView", "frame": [170, 45, 37, 37], "style": "gray", "hidesWhenStopped": true},
      {"type": "UILabel", "frame": [20, 70, 200, 40], "text": "Choose a shape", "textColor": "#666666"},
      {"type": "UIButton", "frame": [240, 70, 115, 40], "title": "Done", "cornerRadius": 6, "borderWidth": 1,
       "borderColor": "#333333", "actions": [{"event": "touchUpInside", "selector": "donePressed:"}]}]}
  ]
})";

class CatalogueScreen : public platform::UIViewController {
public:
    std::string_view layoutName() const override { return "CatalogueScreen"; }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override {
        static const platform::OutletTable<CatalogueScreen> outlets{
            {"backImage", &CatalogueScreen::backImage_},   {"titleLabel", &CatalogueScreen::titleLabel_},
            {"nextBtn", &CatalogueScreen::nextBtn_},       {"scrollView", &CatalogueScreen::scrollView_},
            {"slider", &CatalogueScreen::slider_}};
        return outlets.bind(*this, name, view);
    }

    bool respondsToAction(std::string_view selector) const override { return actions().contains(selector); }

    bool performAction(std::string_view selector, platform::NSObject& sender, const platform::UIEvent* event) override {
        return actions().perform(*this, selector, sender, event);
    }

    bool outletsBound() const { return !slider_.expired() && !nextBtn_.expired() && !scrollView_.expired(); }

private:
    static const platform::ActionTable<CatalogueScreen>& actions() {
        static const platform::ActionTable<CatalogueScreen> table{
            {"backPressed:", &CatalogueScreen::backPressed},
            {"nextPressed:", &CatalogueScreen::nextPressed},
            {"cardPressed:", &CatalogueScreen::cardPressed},
            {"sliderChanged:", &CatalogueScreen::sliderChanged},
            {"switchChanged:", &CatalogueScreen::switchChanged},
            {"donePressed:", &CatalogueScreen::donePressed}};
        return table;
    }

    void backPressed() {}
    void nextPressed() {}
    void cardPressed(platform::UIButton& button) { lastCard_ = button.tag(); }
    void sliderChanged(platform::UISlider& slider) { sliderValue_ = slider.value(); }
    void switchChanged() {}
    void donePressed() {}

    std::weak_ptr<platform::UIImageView> backImage_;
    std::weak_ptr<platform::UILabel> titleLabel_;
    std::weak_ptr<platform::UIButton> nextBtn_;
    std::weak_ptr<platform::UIScrollView> scrollView_;
    std::weak_ptr<platform::UISlider> slider_;
    int lastCard_ = 0;
    double sliderValue_ = 0;
};

void loadScreenLayout(benchmark::State& state) {
    testsupport::TempDir bundle;
    const std::string previousBundle = platform::Bundle::main().resourcePath();
    platform::createDirectories(bundle.file("layouts"));
    platform::writeFileAtomically(bundle.file("layouts/CatalogueScreen.json"), kScreenLayout);
    platform::Bundle::main().setResourcePath(bundle.path());

    for (auto _ : state) {
        const auto screen = std::make_shared<CatalogueScreen>();
        benchmark::DoNotOptimize(screen->view().get());
        if (!screen->outletsBound()) {
            state.SkipWithError("the layout file did not load");
            break;
        }
    }
    platform::Bundle::main().setResourcePath(previousBundle);
}
BENCHMARK(loadScreenLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Checks that frames drawn by the fixture's long-lived renderer, which reuses what it kept from
 * earlier frames, match pixel for pixel a frame from a fresh renderer. A noisy image lies under a
 * common set of shapes, controls and labels. SteadyFrames redraws unchanged screens under various
 * parents, ChangedFrames changes one property after two frames, and ScaledFrames switches scale
 * between frames.
 */
#include <functional>
#include <memory>
#include <numbers>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "RenderTestSupport.h"
#include "platform/image/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISwitch.h"

namespace platform {
namespace {

// Detail everywhere beneath the views, so that any difference in how an edge is blended shows; one
// image pixel to a device pixel, so that the backdrop itself is drawn alike in every frame.
std::shared_ptr<UIImageView> noisyBackdrop(const Rect& frame) {
    // The matrix is sized in device pixels, so a 375 × 667 frame at scale 2 gives 1334 rows by 750
    // columns.
    cv::Mat pixels(static_cast<int>(frame.size.height * testing::Frame::kScale),
                   static_cast<int>(frame.size.width * testing::Frame::kScale), CV_8UC4);
    cv::randu(pixels, cv::Scalar(0, 0, 0, 255), cv::Scalar(256, 256, 256, 256));
    // Forces every pixel opaque, whatever randu produced for alpha.
    pixels.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 255; });
    auto view = std::make_shared<UIImageView>(frame);
    view->setContentMode(UIViewContentMode::ScaleToFill);
    // Giving the image scale 2 matches one image pixel to one device pixel under ScaleToFill.
    view->setImage(UIImage::imageWithPixels(pixels, testing::Frame::kScale));
    return view;
}

std::shared_ptr<UIView> badge(const Rect& frame, const UIColor& fill, const UIColor& border) {
    auto view = std::make_shared<UIView>(frame);
    view->setBackgroundColor(fill);
    // A radius of 12.3 points is 24.6 device pixels, so corner edges fall between pixels and must
    // be blended.
    view->setCornerRadius(12.3);
    view->setBorderWidth(1.5);
    view->setBorderColor(border);
    return view;
}

std::shared_ptr<UILabel> label(const Rect& frame, const std::string& text) {
    auto view = std::make_shared<UILabel>(frame);
    view->setText(text);
    view->setTextColor(UIColor::rgba(1, 0.9, 0.2, 1));
    return view;
}

// Everything a frame draws from what the renderer keeps: rounded fills and borders in opaque and
// translucent colours, controls, text of one and of several runs.
void addShapesAndText(UIView& parent) {
    // The order matters: ChangedFrames reaches subviews 0 and 1 (the badges), 2 (the slider) and 5
    // (the "Match 86" label) by index. The first badge's left edge lies at pixel 20.5, between
    // pixels.
    parent.addSubview(badge(Rect(10.25, 30.5, 120, 40), UIColor::rgba(0.2, 0.4, 0.9, 1), UIColor::white()));
    parent.addSubview(badge(Rect(150, 30, 100.7, 33), UIColor::rgba(0, 0, 0, 0.4), UIColor::rgba(1, 0.5, 0, 0.7)));
    auto slider = std::make_shared<UISlider>(Rect(20, 90, 200, 34));
    slider->setValue(0.37);
    parent.addSubview(slider);
    auto pages = std::make_shared<UIPageControl>(Rect(20, 130, 200, 20));
    pages->setNumberOfPages(4);
    parent.addSubview(pages);
    parent.addSubview(std::make_shared<UISwitch>(Rect(240, 100, 51, 31)));
    parent.addSubview(label(Rect(20, 160, 200, 30), "Match 86"));
    // Mixed scripts in one label give text of several runs.
    parent.addSubview(label(Rect(20, 190, 200, 30), "分享 Share 中文abc"));
    parent.addSubview(label(Rect(220, 160, 150, 30), "分享 Share"));
    auto lines = label(Rect(220, 190, 120, 60), "Tap a brow to adjust its colour");
    // Zero lines lets the text wrap onto as many lines as it needs.
    lines->setNumberOfLines(0);
    parent.addSubview(lines);
}

struct SteadyCase {
    const char* name;
    std::function<void(UIWindow&)> build;
};

// Lets gtest print each case by its name.
void PrintTo(const SteadyCase& c, std::ostream* out) { *out << c.name; }

// A new renderer draws every shape and text afresh.
cv::Mat drawnAfresh(UIWindow& window, double scale = testing::Frame::kScale) {
    return renderWindowToRGBA(window, scale);
}

class SteadyFrames : public testing::RenderTest, public ::testing::WithParamInterface<SteadyCase> {};

// The renderer draws steady frames from what it kept of the earlier ones; they must be, pixel for
// pixel, those drawn afresh.
TEST_P(SteadyFrames, AreThoseDrawnAfresh) {
    // Added first, so the noise lies under every view the case builds.
    window->addSubview(noisyBackdrop(window->bounds()));
    GetParam().build(*window);
    // The first frame fills what the renderer keeps and later frames draw from it, so each of the
    // three is compared.
    for (int frame = 1; frame <= 3; ++frame) {
        // An infinity norm of 0 means no channel of any pixel differs.
        EXPECT_EQ(cv::norm(draw().pixels(), drawnAfresh(*window), cv::NORM_INF), 0) << "frame " << frame;
    }
}

std::shared_ptr<UIView> holder(UIWindow& window, const Rect& frame) {
    auto view = std::make_shared<UIView>(frame);
    window.addSubview(view);
    return view;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SteadyFrames,
    ::testing::Values(
        SteadyCase{"OnTheWindow", [](UIWindow& window) { addShapesAndText(window); }},
        SteadyCase{"AtAFractionOfAPixel",
                   [](UIWindow& window) { addShapesAndText(*holder(window, Rect(0.3, 0.7, 375, 400))); }},
        SteadyCase{"InAParentClippingOnPixels",
                   [](UIWindow& window) {
                       auto parent = holder(window, Rect(0, 0, 200, 300));
                       parent->setClipsToBounds(true);
                       addShapesAndText(*parent);
                   }},
        SteadyCase{"InAParentClippingBetweenPixels",
                   [](UIWindow& window) {
                       // A width of 180.3 points puts the clip's right edge at pixel 360.6.
                       auto parent = holder(window, Rect(0, 0, 180.3, 300));
                       parent->setClipsToBounds(true);
                       addShapesAndText(*parent);
                   }},
        SteadyCase{"InARoundedParent",
                   [](UIWindow& window) {
                       auto parent = holder(window, Rect(0, 0, 300, 300));
                       parent->setClipsToBounds(true);
                       parent->setCornerRadius(40);
                       addShapesAndText(*parent);
                   }},
        SteadyCase{"InATranslucentParent",
                   [](UIWindow& window) {
                       auto parent = holder(window, Rect(0, 0, 375, 300));
                       parent->setAlpha(0.6);
                       addShapesAndText(*parent);
                   }},
        SteadyCase{"Turned",
                   [](UIWindow& window) {
                       auto parent = holder(window, Rect(0, 100, 375, 300));
                       // A turn of π/7 leaves no edge aligned with the pixel grid.
                       parent->setTransform(AffineTransform::makeRotation(std::numbers::pi / 7));
                       addShapesAndText(*parent);
                   }},
        SteadyCase{"UnderTheStatusBar",
                   [](UIWindow& window) {
                       // The fixture hides the bar, so this case turns it back on to draw it over
                       // the views.
                       UIApplication::sharedApplication().setStatusBarHidden(false);
                       addShapesAndText(window);
                   }},
        SteadyCase{"PartlyOffScreen",
                   [](UIWindow& window) { addShapesAndText(*holder(window, Rect(-60, -45, 375, 400))); }}));

struct ChangeCase {
    const char* name;
    // Changes what the screen shows; the frames after it must follow.
    std::function<void(UIView& screen)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedFrames : public testing::RenderTest, public ::testing::WithParamInterface<ChangeCase> {};

UIView& subview(UIView& screen, std::size_t index) { return *screen.subviews().at(index); }
// Index 5 is the "Match 86" label; the reference dynamic_cast throws std::bad_cast if the order in
// addShapesAndText changes.
UILabel& firstLabel(UIView& screen) { return dynamic_cast<UILabel&>(subview(screen, 5)); }

// What the renderer kept is never shown for a screen that has changed since.
TEST_P(ChangedFrames, AreThoseDrawnAfresh) {
    window->addSubview(noisyBackdrop(window->bounds()));
    // The views go in a holder covering the window, so the Alpha case can fade them all at once.
    auto screen = holder(*window, window->bounds());
    addShapesAndText(*screen);
    // Two frames before the change give the renderer kept state from a steady frame.
    draw();
    draw();
    GetParam().change(*screen);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(cv::norm(draw().pixels(), drawnAfresh(*window), cv::NORM_INF), 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFrames,
    ::testing::Values(
        ChangeCase{"Text", [](UIView& screen) { firstLabel(screen).setText("Match 87"); }},
        ChangeCase{"TextColour", [](UIView& screen) { firstLabel(screen).setTextColor(UIColor::rgba(0, 1, 1, 0.8)); }},
        ChangeCase{"Font", [](UIView& screen) { firstLabel(screen).setFont(UIFont::boldSystemFontOfSize(19)); }},
        ChangeCase{"LabelFrame", [](UIView& screen) { firstLabel(screen).setFrame(Rect(23.5, 161, 150, 30)); }},
        ChangeCase{"FillColour",
                   [](UIView& screen) { subview(screen, 0).setBackgroundColor(UIColor::rgba(1, 0, 0, 0.5)); }},
        ChangeCase{"BorderColour", [](UIView& screen) { subview(screen, 1).setBorderColor(UIColor::black()); }},
        ChangeCase{"BorderWidth", [](UIView& screen) { subview(screen, 0).setBorderWidth(3); }},
        ChangeCase{"CornerRadius", [](UIView& screen) { subview(screen, 0).setCornerRadius(5); }},
        ChangeCase{"ShapeFrame", [](UIView& screen) { subview(screen, 0).setFrame(Rect(12.75, 31, 118, 40)); }},
        ChangeCase{"Alpha", [](UIView& screen) { screen.setAlpha(0.5); }},
        ChangeCase{"SliderValue", [](UIView& screen) { dynamic_cast<UISlider&>(subview(screen, 2)).setValue(0.8); }}));

class ScaledFrames : public testing::RenderTest {};

// What was kept at one scale is never shown at another. The backdrop is plain here: a photo would
// itself be drawn otherwise once its size at the new scale has settled.
TEST_F(ScaledFrames, FollowAChangeOfScale) {
    window->setBackgroundColor(UIColor::rgba(0.3, 0.55, 0.45, 1));
    addShapesAndText(*window);
    // Repeating a scale exercises reuse; each switch, including the return to 2 after 3, checks
    // that nothing kept at the other scale is shown.
    for (const double scale : {2.0, 2.0, 3.0, 3.0, 2.0}) {
        const cv::Mat drawn = renderer.render(*window, scale).toRGBA();
        EXPECT_EQ(cv::norm(drawn, drawnAfresh(*window, scale), cv::NORM_INF), 0) << "scale " << scale;
    }
}

}  // namespace
}  // namespace platform

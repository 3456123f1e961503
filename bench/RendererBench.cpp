// Frames of a result-like screen (a full-screen photo under some thirty views) at 750 × 1334
// pixels, each beside a bare Cairo paint of the same photo, already at the screen's size, into a
// surface of the same size: a steady frame, a frame while the photo is pinched and the first frame
// of a new renderer.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>

#include "BarePaint.h"
#include "SideBySide.h"
#include "platform/image/UIImage.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIWindow.h"

namespace {

using namespace platform;

// Pixels per point: the 375 × 667-point window drawn at scale 2 gives 750 × 1334 pixels, the size
// each BarePaint below is given.
constexpr double kScale = 2;

// A camera-sized photo with detail everywhere, so that nothing is cheaper than a real picture.
cv::Mat photoPixels() {
    cv::Mat pixels(1920, 1080, CV_8UC4);
    // randu's upper bounds are exclusive, so each colour channel lands in 0–255 and alpha, drawn
    // from [255, 256), is 255.
    cv::randu(pixels, cv::Scalar(0, 0, 0, 255), cv::Scalar(256, 256, 256, 256));
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), 3);
    // Sets alpha to 255 on every pixel after the blur, so the photo is fully opaque whatever the
    // blur left in that channel.
    pixels.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 255; });
    return pixels;
}

// An 88 × 88 transparent square holding an anti-aliased filled circle of radius 40 about its
// centre, leaving a 4-pixel margin on each side; only the colour varies between calls.
UIImagePtr icon(cv::Scalar colour) {
    cv::Mat pixels(88, 88, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(pixels, {44, 44}, 40, colour, cv::FILLED, cv::LINE_AA);
    return UIImage::imageWithPixels(pixels, 2);
}

std::shared_ptr<UIWindow> resultScreen(const UIImagePtr& photo) {
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::black());
    // Added first, so it stays subviews().front() of the window, which pinchFrameBesideBarePaint
    // relies on to reach it.
    auto photoView = std::make_shared<UIImageView>(Rect(0, 0, 375, 667));
    photoView->setContentMode(UIViewContentMode::ScaleAspectFill);
    photoView->setClipsToBounds(true);
    photoView->setImage(photo);
    window->addSubview(photoView);

    auto bar = std::make_shared<UINavigationBar>();
    bar->setFrame(Rect(0, 20, 375, UINavigationBar::kHeight));
    UINavigationItem item;
    item.setTitle("Result");
    UINavigationItem previous;
    previous.setTitle("Camera");
    bar->showItem(item, &previous, {});
    window->addSubview(bar);

    auto toolbar = std::make_shared<UIView>(Rect(0, 557, 375, 110));
    toolbar->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    window->addSubview(toolbar);
    const char* titles[] = {"Brow", "Colour", "Shape", "Thick", "Save"};
    // Five buttons 66 points wide on a 73-point pitch: index 0 spans 7.5–73.5 and index 4 spans
    // 299.5–365.5 within the 375-point toolbar, each caption sitting beneath at y 78.
    for (int index = 0; index < 5; ++index) {
        auto button = std::make_shared<UIButton>(Rect(7.5 + index * 73, 10, 66, 66));
        // The first colour channel steps 60, 100, 140, 180, 220, so each button holds a separate
        // icon image.
        button->setImage(icon(cv::Scalar(60 + index * 40, 120, 200, 255)), UIControlState::Normal);
        toolbar->addSubview(button);
        auto caption = std::make_shared<UILabel>(Rect(7.5 + index * 73, 78, 66, 20));
        caption->setText(titles[index]);
        caption->setTextColor(UIColor::white());
        caption->setFont(UIFont::systemFontOfSize(12));
        caption->setTextAlignment(NSTextAlignment::Center);
        toolbar->addSubview(caption);
    }
    auto slider = std::make_shared<UISlider>(Rect(20, 510, 335, 34));
    slider->setValue(0.4);
    window->addSubview(slider);
    auto pages = std::make_shared<UIPageControl>(Rect(0, 480, 375, 20));
    pages->setNumberOfPages(4);
    window->addSubview(pages);
    auto score = std::make_shared<UILabel>(Rect(20, 80, 200, 40));
    score->setText("Match 86");
    score->setFont(UIFont::boldSystemFontOfSize(28));
    score->setTextColor(UIColor::white());
    window->addSubview(score);
    auto share = std::make_shared<UIButton>(Rect(255, 84, 100, 32));
    share->setTitle("分享 Share", UIControlState::Normal);
    share->setBackgroundColor(UIColor::rgba(1, 1, 1, 0.25));
    share->setCornerRadius(16);
    window->addSubview(share);
    auto badge = std::make_shared<UIView>(Rect(20, 130, 120, 28));
    badge->setBackgroundColor(UIColor::rgba(0, 0, 0, 0.4));
    badge->setCornerRadius(14);
    badge->setBorderWidth(1);
    badge->setBorderColor(UIColor::white());
    window->addSubview(badge);
    auto hint = std::make_shared<UILabel>(Rect(10, 0, 100, 28));
    hint->setText("Tap a brow to adjust it");
    hint->setAdjustsFontSizeToFitWidth(true);
    hint->setTextColor(UIColor::white());
    badge->addSubview(hint);
    auto reset = std::make_shared<UIButton>(Rect(300, 130, 55, 28));
    reset->setBackgroundImage(icon(cv::Scalar(255, 255, 255, 200)), UIControlState::Normal);
    reset->setTitle("Reset", UIControlState::Normal);
    window->addSubview(reset);
    window->makeKeyAndVisible();
    return window;
}

// Two untimed renders first, so each timed frame follows earlier frames of the same renderer on a
// window that never changes.
void steadyFrameBesideBarePaint(benchmark::State& state) {
    const auto window = resultScreen(UIImage::imageWithPixels(photoPixels()));
    Renderer renderer;
    renderer.render(*window, kScale);
    renderer.render(*window, kScale);
    // A separate photoPixels() call of the same 1080 × 1920 size, so the bare paint works on its
    // own pixels rather than the window's image.
    BarePaint bare(photoPixels(), 750, 1334);
    besideEachOther(
        state, "steadyFrame", "barePaint",
        [&] { benchmark::DoNotOptimize(renderer.render(*window, kScale).cairoSurface()); }, [&] { bare.paint(); });
}
// Times in milliseconds of wall-clock time, running for at least two seconds.
BENCHMARK(steadyFrameBesideBarePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A pinch on the photo: its size on screen changes at every frame.
void pinchFrameBesideBarePaint(benchmark::State& state) {
    const auto window = resultScreen(UIImage::imageWithPixels(photoPixels()));
    // The photo view, since resultScreen adds it to the window before anything else.
    const auto photoView = window->subviews().front();
    Renderer renderer;
    // One untimed render, so the timed loop never draws this renderer's first frame.
    renderer.render(*window, kScale);
    BarePaint bare(photoPixels(), 750, 1334);
    double zoom = 1;
    besideEachOther(
        state, "pinchFrame", "barePaint",
        [&] {
            // Zoom climbs by 0.01 from 1 to just past 1.5, then drops back to 1: 1.01, 1.02, …,
            // about 1.50, 1, 1.01, so no two consecutive frames share a scale.
            zoom = zoom > 1.5 ? 1 : zoom + 0.01;
            // Replaces the view's transform with a fresh scale each time rather than compounding
            // the previous one.
            photoView->setTransform(AffineTransform::makeScale(zoom, zoom));
            benchmark::DoNotOptimize(renderer.render(*window, kScale).cairoSurface());
        },
        [&] { bare.paint(); });
}
BENCHMARK(pinchFrameBesideBarePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The first frame of a new renderer: the photo's pixels are new to it and every text is set.
void firstFrameBesideBarePaint(benchmark::State& state) {
    const auto window = resultScreen(UIImage::imageWithPixels(photoPixels()));
    BarePaint bare(photoPixels(), 750, 1334);
    besideEachOther(
        state, "firstFrame", "barePaint",
        [&] {
            // Constructed inside the timed lambda, so its construction and, at the lambda's end,
            // its destruction both fall within the timing.
            Renderer renderer;
            benchmark::DoNotOptimize(renderer.render(*window, kScale).cairoSurface());
        },
        [&] { bare.paint(); });
}
BENCHMARK(firstFrameBesideBarePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

// Supplies main(), which runs the benchmarks registered above.
BENCHMARK_MAIN();

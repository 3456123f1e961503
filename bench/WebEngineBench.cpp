// The web view engine on the shipped home page: reading it with its style sheet and pictures,
// laying it out at the phone's width, drawing one screenful, and finding the link under a touch.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/storage/FileSystem.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebPage.h"

namespace {

const std::string kBundle = std::string(VELORIN_SOURCE_RESOURCES) + "/html";

std::string homePageText() {
    const auto bytes = platform::readFile(kBundle + "/index.html");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::unique_ptr<platform::WebPage> homePage() {
    const std::string address = platform::fileAddressOfPath(kBundle + "/index.html");
    return std::make_unique<platform::WebPage>(homePageText(), address, platform::WebResourceFolder::ofPageAt(address));
}

struct Screen {
    Screen()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334), cairo_surface_destroy),
          cairo(cairo_create(surface.get()), cairo_destroy) {
        cairo_scale(cairo.get(), 2, 2);
    }
    std::shared_ptr<cairo_surface_t> surface;
    std::shared_ptr<cairo_t> cairo;
};

void parseLayoutAndDrawHomePage(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        auto page = homePage();
        page->layout({375, 667});
        page->draw(screen.cairo.get(), {0, 0, 375, 667}, 2);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(parseLayoutAndDrawHomePage)->Unit(benchmark::kMillisecond);

void parseHomePage(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(homePage());
    }
}
BENCHMARK(parseHomePage)->Unit(benchmark::kMillisecond);

void layoutHomePage(benchmark::State& state) {
    auto page = homePage();
    double width = 375;
    for (auto _ : state) {
        // Alternating widths, so that each layout is a new one.
        width = width == 375 ? 376 : 375;
        page->layout({width, 667});
    }
}
BENCHMARK(layoutHomePage)->Unit(benchmark::kMillisecond);

void drawHomePageScreenful(benchmark::State& state) {
    auto page = homePage();
    page->layout({375, 667});
    Screen screen;
    for (auto _ : state) {
        page->draw(screen.cairo.get(), {0, 0, 375, 667}, 2);
    }
}
BENCHMARK(drawHomePageScreenful)->Unit(benchmark::kMillisecond);

void linkUnderTouch(benchmark::State& state) {
    auto page = homePage();
    page->layout({375, 667});
    const platform::Rect start = page->boxesOf("#start").at(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(page->linkAt({start.midX(), start.midY()}));
    }
}
BENCHMARK(linkUnderTouch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

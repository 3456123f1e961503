// The result screen at 750 x 1334 pixels (375 x 667 points at scale 2) with a 1080 x 1440 selfie:
// - a template change whose image is cached, from the touch on the strip to the new image drawn in
//   the next frame, beside the same frame drawn after the image was set directly;
// - a frame drawn while two fingers pinch the result image, beside a frame with nothing changed;
// - a frame with nothing changed, beside a bare Cairo paint of the selfie already at the screen's size;
// - a drag of the density slider (30 actions, one per 60 Hz frame) against the reference server on
//   127.0.0.1: from the last action to the moment every answer is handled and its image is on show,
//   beside one makeover request and image download on their own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "BarePaint.h"
#include "ResultScene.h"
#include "SideBySide.h"
#include "app/AppDelegate.h"
#include "makeover/CourseViewController.h"
#include "makeover/ResultViewController.h"
#include "platform/image/UIImage.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/values/PropertyList.h"
#include "server/ServerThread.h"
#include "support/ResourceCopy.h"
#include "support/TempDir.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
constexpr double kScale = 2;

double millisecondsSince(SteadyTime start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs the reference server on its own thread with a temporary data folder; construction throws
// with the server's error text when it fails to start.
class ReferenceServer {
public:
    ReferenceServer() {
        refserver::ServerOptions options;
        options.dataDir = data_.path();
        options.templatesDir = VELORIN_SERVER_TEMPLATES;
        std::string error;
        server_ = refserver::ServerThread::start(options, error);
        if (!server_) {
            throw std::runtime_error("the reference server does not start: " + error);
        }
    }
    std::string baseUrl() const { return server_->baseUrl(); }

private:
    // Declared before server_, so the server is destroyed first and its data folder is removed
    // only afterwards.
    testsupport::TempDir data_;
    std::unique_ptr<refserver::ServerThread> server_;
};

std::shared_ptr<platform::UITableViewCell> stripCell(velorin::ResultViewController& screen, const std::string& id) {
    const auto& ids = screen.allBrowInfoList();
    // Row of id in the strip's list; an id that is absent gives the list's size, one past the last
    // row.
    const auto row = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    screen.view()->window()->layoutIfNeeded();
    return screen.table()->cellForRowAtIndexPath(platform::IndexPath::forRow(row));
}

void cachedTemplateChangeToNextFrame(benchmark::State& state) {
    Scene scene("http://127.0.0.1:9");
    const auto screen = openWithTwoCachedResults(scene);
    platform::Renderer renderer;
    renderer.render(*scene.window, kScale);
    // Index 0 is P003 and index 1 is B004, matching images; next toggles 0, 1, 0, so the taps
    // alternate between the two templates.
    const std::shared_ptr<platform::UIView> cells[] = {stripCell(*screen, "P003"), stripCell(*screen, "B004")};
    const platform::UIImagePtr images[] = {scene.session->allMadeUpImage()->at("P003"),
                                           scene.session->allMadeUpImage()->at("B004")};
    int next = 0;
    besideEachOther(
        state, "touchToFrame", "frameAfterImageSet",
        [&] {
            scene.tap(*cells[next]);
            benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface());
            // Compares image pointers, so it passes only when the view holds the very image cached
            // for that template.
            if (screen->imageView()->image() != images[next]) {
                state.SkipWithError("the touch did not change the image");
            }
            next = 1 - next;
        },
        [&] {
            // Sets the cached image for index next directly, with no touch, before the same
            // render.
            screen->imageView()->setImage(images[next]);
            benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface());
        });
}
BENCHMARK(cachedTemplateChangeToNextFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void frameWhilePinching(benchmark::State& state) {
    Scene scene("http://127.0.0.1:9");
    const auto screen = openWithTwoCachedResults(scene);
    platform::Renderer renderer;
    const platform::Point centre{187.5, 273.5};
    // Two touches, ids 0 and 1, begin 100 points apart, level with each other on either side of
    // the centre.
    scene.window->sendTouches({{0, {centre.x - 50, centre.y}, platform::UITouchPhase::Began},
                               {1, {centre.x + 50, centre.y}, platform::UITouchPhase::Began}});
    renderer.render(*scene.window, kScale);
    double half = 50;
    double step = 2;
    besideEachOther(
        state, "pinchFrame", "unchangedFrame",
        [&] {
            // Reverses before leaving 50–160: half runs 52, 54, …, 160, 158, …, 50, 52, so the
            // fingers' gap swings between 100 and 320 points.
            if (half + step > 160 || half + step < 50) {
                step = -step;
            }
            half += step;
            scene.window->sendTouches({{0, {centre.x - half, centre.y}, platform::UITouchPhase::Moved},
                                       {1, {centre.x + half, centre.y}, platform::UITouchPhase::Moved}});
            benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface());
        },
        [&] { benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface()); });
    // Reports the image view's width when the loop ends, which shows whether the pinch resized it.
    state.counters["imageWidth_pt"] = screen->imageView()->frame().size.width;
}
BENCHMARK(frameWhilePinching)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void steadyFrameBesideBarePaint(benchmark::State& state) {
    Scene scene("http://127.0.0.1:9");
    openWithTwoCachedResults(scene);
    platform::Renderer renderer;
    // Two untimed renders before timing, so timed frames never include this renderer's first
    // frames.
    renderer.render(*scene.window, kScale);
    renderer.render(*scene.window, kScale);
    // The 1080 × 1440 selfie painted into a 750 × 1334 surface, the pixel size of the 375 ×
    // 667-point screen at scale 2.
    BarePaint bare(selfiePixels(), 750, 1334);
    besideEachOther(
        state, "steadyFrame", "barePaint",
        [&] { benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface()); },
        [&] { bare.paint(); });
}
BENCHMARK(steadyFrameBesideBarePaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Runs the main loop in real time for about one frame at 60 Hz.
void oneFrame() {
    const SteadyTime start = std::chrono::steady_clock::now();
    // Keeps running the main loop until 1000/60 ≈ 16.7 ms of steady-clock time have passed.
    platform::RunLoop::main().runUntil([&] { return millisecondsSince(start) >= 1000.0 / 60; }, 1.0);
}

void sliderDragAgainstTheReferenceServer(benchmark::State& state) {
    ReferenceServer server;
    Scene scene(server.baseUrl());
    const auto upload = std::make_shared<velorin::CourseViewController>();
    scene.stack->pushViewController(upload, false);
    // Starts the flow from the upload screen; the wait below gives it up to 60 for the result
    // screen to be presented.
    upload->nextBtnPressed();
    if (!platform::RunLoop::main().runUntil([&] { return scene.resultScreen() != nullptr; }, 60)) {
        state.SkipWithError("no result screen");
        return;
    }
    platform::RunLoop::main().advance(1.0);
    const auto screen = scene.resultScreen();
    // Waits for the result screen's own requests to settle before the drag, so they do not mix
    // with the drag's answers.
    platform::RunLoop::main().runUntil([&] { return screen->runningRequests() == 0; }, 30);
    scene.tap(*screen->AdjustBrowBtn());
    const platform::UISlider& slider = *screen->AdjustSliderBtn();
    // Maps a value in 0–1 to the thumb centre: value 0 gives x = side/2 and value 1 gives width −
    // side/2, both converted to window coordinates.
    const auto pointFor = [&slider](double value) {
        const double side = platform::UISlider::kThumbSide;
        return slider.convertPointToView(
            {side / 2 + value * (slider.bounds().size.width - side), slider.bounds().size.height / 2}, nullptr);
    };
    const auto everyAnswerHandled = [&] { return screen->runningRequests() == 0 && !screen->HUD()->isShown(); };

    double dragMilliseconds = 0;
    double singleMilliseconds = 0;
    int round = 0;
    for (auto _ : state) {
        // 30 new densities each round, so that none is in the server's store yet.
        const double from = 0.05 + 0.003 * round;
        const platform::Point start = pointFor(slider.value());
        scene.window->touchDown(start);
        SteadyTime lastAction;
        for (int action = 1; action <= 30; ++action) {
            scene.window->touchMove({pointFor(from + 0.02 * action).x, start.y});
            // Overwritten at each move, so after the loop it holds the time of the thirtieth,
            // which gets no oneFrame after it.
            lastAction = std::chrono::steady_clock::now();
            if (action < 30) {
                oneFrame();
            }
        }
        // Up to 30 of waiting for every answer; a visible alert also counts as failure, ending the
        // loop with round at the completed count.
        if (!platform::RunLoop::main().runUntil(everyAnswerHandled, 30) || platform::visibleAlert().has_value()) {
            state.SkipWithError("not every answer of the drag came");
            break;
        }
        dragMilliseconds += millisecondsSince(lastAction);
        // Lifts at from + 0.6, the position of the thirtieth action.
        scene.window->touchUp({pointFor(from + 0.6).x, start.y});

        // One action on its own, to a density of its own.
        scene.window->touchDown(pointFor(slider.value()));
        const SteadyTime single = std::chrono::steady_clock::now();
        // Round 0 goes to 0.9 and round 4 to 0.888, above the drag's top value of 0.662.
        scene.window->touchMove({pointFor(0.9 - 0.003 * round).x, start.y});
        platform::RunLoop::main().runUntil(everyAnswerHandled, 30);
        singleMilliseconds += millisecondsSince(single);
        scene.window->touchUp({pointFor(0.9 - 0.003 * round).x, start.y});
        ++round;
    }
    // Means over completed rounds; ratio is the drag total over the single-action total.
    state.counters["lastActionToEveryAnswer_ms"] = dragMilliseconds / round;
    state.counters["singleAction_ms"] = singleMilliseconds / round;
    state.counters["ratio"] = dragMilliseconds / singleMilliseconds;
}
// Exactly five rounds, so round runs 0 to 4.
BENCHMARK(sliderDragAgainstTheReferenceServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

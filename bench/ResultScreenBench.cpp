// The result screen at 750 x 1334 pixels (375 x 667 points at scale 2) with a 1080 x 1440 selfie:
// - a template change whose image is cached, from the touch on the strip to the new image drawn in
//   the next frame, beside the same frame drawn after the image was set directly;
// - a frame drawn while two fingers pinch the result image, beside a frame with nothing changed;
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

// The astronaut's face, cropped and enlarged to a phone's 3:4 selfie.
cv::Mat selfiePixels() {
    const cv::Mat astronaut = cv::imread(VELORIN_SOURCE_RESOURCES "/../tests/fixtures/astronaut.png");
    if (astronaut.empty()) {
        throw std::runtime_error("the astronaut fixture is missing");
    }
    cv::Mat selfie;
    cv::resize(astronaut(cv::Rect(130, 30, 192, 256)), selfie, cv::Size(1080, 1440), 0, 0, cv::INTER_CUBIC);
    cv::Mat rgba;
    cv::cvtColor(selfie, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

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
    testsupport::TempDir data_;
    std::unique_ptr<refserver::ServerThread> server_;
};

// The app around a result screen: data folder, resources, manual clock, the session of a woman's
// makeover and a visible window whose stack the result screen's stack is presented from.
class Scene {
public:
    explicit Scene(const std::string& serverBase) {
        testsupport::copyResourcesWithAddresses(VELORIN_SOURCE_RESOURCES, resources_.path(),
                                                {{"upLoadImageURL", serverBase + "/makeover/upload"},
                                                 {"makeUpURLnew", serverBase + "/makeover/makeup"},
                                                 {"downloadImageURL", serverBase}});
        platform::AppFolders::setDataRoot(data_.path());
        platform::Bundle::main().setResourcePath(resources_.path());
        platform::UserDefaults::resetStandardForTesting();
        platform::installClock(std::make_shared<platform::ManualClock>());
        platform::RunLoop::main().reset();
        session = std::make_shared<velorin::AppDelegate>();
        platform::UIApplication::sharedApplication().setDelegate(session);
        session->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}}));
        session->setWomanManFlag(0);
        session->setGetImage(platform::UIImage::imageWithPixels(selfiePixels()));
        window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
        stack = platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
        window->setRootViewController(stack);
        platform::RunLoop::main().advance(1.0);
    }
    ~Scene() {
        window->setRootViewController(nullptr);
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::RunLoop::main().reset();
        platform::installClock(nullptr);
        platform::AppFolders::setDataRoot("");
    }

    void tap(const platform::UIView& view) {
        const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
    }

    std::shared_ptr<velorin::ResultViewController> resultScreen() const {
        const auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(
            stack->presentedViewController() ? stack->presentedViewController() : nullptr);
        return presented ? std::dynamic_pointer_cast<velorin::ResultViewController>(presented->topViewController())
                         : nullptr;
    }

    std::shared_ptr<velorin::AppDelegate> session;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> stack;

private:
    testsupport::TempDir data_;
    testsupport::TempDir resources_;
};

// A result screen whose session holds the results of two templates, as after choosing the second
// one: no request is needed to go from one to the other.
std::shared_ptr<velorin::ResultViewController> openWithTwoCachedResults(Scene& scene) {
    const platform::UIImagePtr first = scene.session->getImage();
    cv::Mat flipped;
    cv::flip(first->pixels(), flipped, 1);
    const platform::UIImagePtr second = platform::UIImage::imageWithPixels(flipped);
    const platform::Map answer{{"header", "success"}, {"scoreAfter", "0.86"}, {"boutlineURL", "/files/line.jpg"}};
    scene.session->setMakeUpImage(first);
    scene.session->setAdjustKeyDic(
        platform::makeSharedMap({{"templateID", "B004"}, {"color", "black"}, {"density", "0.70"}, {"browSize", "M"}}));
    scene.session->setRecommendBrow(platform::makeSharedList({"B004"}));
    scene.session->setMakeUpResponse(platform::makeSharedMap({{"B004", answer}, {"P003", answer}}));
    scene.session->setAllMadeUpImage(std::make_shared<velorin::SessionState::ImageMap::element_type>(
        velorin::SessionState::ImageMap::element_type{{"B004", first}, {"P003", second}}));
    scene.session->setAllBrowLineImg(std::make_shared<velorin::SessionState::ImageMap::element_type>(
        velorin::SessionState::ImageMap::element_type{{"B004", first}, {"P003", second}}));
    scene.stack->presentViewController(
        platform::UINavigationController::initWithRootViewController(std::make_shared<velorin::ResultViewController>()),
        false);
    platform::RunLoop::main().advance(1.0);
    return scene.resultScreen();
}

std::shared_ptr<platform::UITableViewCell> stripCell(velorin::ResultViewController& screen, const std::string& id) {
    const auto& ids = screen.allBrowInfoList();
    const auto row = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    screen.view()->window()->layoutIfNeeded();
    return screen.table()->cellForRowAtIndexPath(platform::IndexPath::forRow(row));
}

void cachedTemplateChangeToNextFrame(benchmark::State& state) {
    Scene scene("http://127.0.0.1:9");
    const auto screen = openWithTwoCachedResults(scene);
    platform::Renderer renderer;
    renderer.render(*scene.window, kScale);
    const std::shared_ptr<platform::UIView> cells[] = {stripCell(*screen, "P003"), stripCell(*screen, "B004")};
    const platform::UIImagePtr images[] = {scene.session->allMadeUpImage()->at("P003"),
                                           scene.session->allMadeUpImage()->at("B004")};
    int next = 0;
    besideEachOther(
        state, "touchToFrame_ms", "frameAfterImageSet_ms",
        [&] {
            scene.tap(*cells[next]);
            benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface());
            if (screen->imageView()->image() != images[next]) {
                state.SkipWithError("the touch did not change the image");
            }
            next = 1 - next;
        },
        [&] {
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
    scene.window->sendTouches({{0, {centre.x - 50, centre.y}, platform::UITouchPhase::Began},
                               {1, {centre.x + 50, centre.y}, platform::UITouchPhase::Began}});
    renderer.render(*scene.window, kScale);
    double half = 50;
    double step = 2;
    besideEachOther(
        state, "pinchFrame_ms", "unchangedFrame_ms",
        [&] {
            if (half + step > 160 || half + step < 50) {
                step = -step;
            }
            half += step;
            scene.window->sendTouches({{0, {centre.x - half, centre.y}, platform::UITouchPhase::Moved},
                                       {1, {centre.x + half, centre.y}, platform::UITouchPhase::Moved}});
            benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface());
        },
        [&] { benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface()); });
    state.counters["imageWidth_pt"] = screen->imageView()->frame().size.width;
}
BENCHMARK(frameWhilePinching)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Runs the main loop in real time for about one frame at 60 Hz.
void oneFrame() {
    const SteadyTime start = std::chrono::steady_clock::now();
    platform::RunLoop::main().runUntil([&] { return millisecondsSince(start) >= 1000.0 / 60; }, 1.0);
}

void sliderDragAgainstTheReferenceServer(benchmark::State& state) {
    ReferenceServer server;
    Scene scene(server.baseUrl());
    const auto upload = std::make_shared<velorin::CourseViewController>();
    scene.stack->pushViewController(upload, false);
    upload->nextBtnPressed();
    if (!platform::RunLoop::main().runUntil([&] { return scene.resultScreen() != nullptr; }, 60)) {
        state.SkipWithError("no result screen");
        return;
    }
    platform::RunLoop::main().advance(1.0);
    const auto screen = scene.resultScreen();
    platform::RunLoop::main().runUntil([&] { return screen->runningRequests() == 0; }, 30);
    scene.tap(*screen->AdjustBrowBtn());
    const platform::UISlider& slider = *screen->AdjustSliderBtn();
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
            lastAction = std::chrono::steady_clock::now();
            if (action < 30) {
                oneFrame();
            }
        }
        if (!platform::RunLoop::main().runUntil(everyAnswerHandled, 30) || platform::visibleAlert().has_value()) {
            state.SkipWithError("not every answer of the drag came");
            break;
        }
        dragMilliseconds += millisecondsSince(lastAction);
        scene.window->touchUp({pointFor(from + 0.6).x, start.y});

        // One action on its own, to a density of its own.
        scene.window->touchDown(pointFor(slider.value()));
        const SteadyTime single = std::chrono::steady_clock::now();
        scene.window->touchMove({pointFor(0.9 - 0.003 * round).x, start.y});
        platform::RunLoop::main().runUntil(everyAnswerHandled, 30);
        singleMilliseconds += millisecondsSince(single);
        scene.window->touchUp({pointFor(0.9 - 0.003 * round).x, start.y});
        ++round;
    }
    state.counters["lastActionToEveryAnswer_ms"] = dragMilliseconds / round;
    state.counters["singleAction_ms"] = singleMilliseconds / round;
    state.counters["ratio"] = dragMilliseconds / singleMilliseconds;
}
BENCHMARK(sliderDragAgainstTheReferenceServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

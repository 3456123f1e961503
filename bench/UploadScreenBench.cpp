// The upload screen with a 12-megapixel photo: from its opening to the upload request started (the
// JPEG loop and the face check run while the screen loads) and to the request's arrival at a
// loopback server, with the number of JPEG encodings the configured size limit took.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "PhonePhoto.h"
#include "app/AppDelegate.h"
#include "config/ParameterTable.h"
#include "config/loadParameterPlist.h"
#include "makeover/CourseViewController.h"
#include "makeover/UploadJpeg.h"
#include "platform/image/UIImage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/values/PropertyList.h"
#include "support/LoopbackServer.h"
#include "support/ResourceCopy.h"
#include "support/TempDir.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

double millisecondsBetween(SteadyTime from, SteadyTime to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}


void uploadScreenOpeningToUploadRequest(benchmark::State& state) {
    testsupport::TempDir data;
    testsupport::TempDir resources;
    testsupport::LoopbackServer server;
    std::atomic<int> uploads = 0;
    std::atomic<SteadyTime> lastArrival{};
    server.server().Post("/upload", [&](const httplib::Request&, httplib::Response& response) {
        lastArrival = std::chrono::steady_clock::now();
        ++uploads;
        response.status = 500;
    });
    server.start();
    testsupport::copyResourcesWithAddresses(VELORIN_SOURCE_RESOURCES, resources.path(),
                                            {{"upLoadImageURL", server.url("/upload")}});
    platform::AppFolders::setDataRoot(data.path());
    platform::Bundle::main().setResourcePath(resources.path());
    platform::installClock(std::make_shared<platform::ManualClock>());

    const platform::UIImagePtr photo = phonePhoto();
    const auto session = std::make_shared<velorin::AppDelegate>();
    platform::UIApplication::sharedApplication().setDelegate(session);
    session->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}}));
    session->setGetImage(photo);
    const auto window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
    window->makeKeyAndVisible();
    const auto stack = platform::UINavigationController::initWithRootViewController(
        std::make_shared<platform::UIViewController>());
    window->setRootViewController(stack);

    double toArrivalMilliseconds = 0;
    for (auto _ : state) {
        const int uploadsBefore = uploads;
        const auto screen = std::make_shared<velorin::CourseViewController>();
        const SteadyTime opened = std::chrono::steady_clock::now();
        stack->pushViewController(screen, false);
        const SteadyTime started = std::chrono::steady_clock::now();
        if (!platform::RunLoop::main().runUntil([&] { return uploads > uploadsBefore; }, 30)) {
            state.SkipWithError("the upload did not arrive");
            break;
        }
        state.SetIterationTime(millisecondsBetween(opened, started) / 1000);
        toArrivalMilliseconds += millisecondsBetween(opened, lastArrival.load());
        screen->reTakePhotoPressed();
        platform::RunLoop::main().advance(1.0);
    }

    // The JPEG loop alone, once, counting its encodings.
    int encodings = 0;
    const std::int64_t limit =
        velorin::uploadImageSizeLimit(velorin::loadParameterPlist::loadParameter().value_or(velorin::ParameterTable{}));
    const SteadyTime loopStart = std::chrono::steady_clock::now();
    const platform::Bytes jpeg = velorin::jpegForUpload(
        [&](double quality) {
            ++encodings;
            return platform::UIImageJPEGRepresentation(*photo, quality);
        },
        limit);
    state.counters["jpegLoop_ms"] = millisecondsBetween(loopStart, std::chrono::steady_clock::now());
    state.counters["toArrival_ms"] = toArrivalMilliseconds / static_cast<double>(state.iterations());
    state.counters["jpegEncodings"] = encodings;
    state.counters["limit_KiB"] = static_cast<double>(limit);
    state.counters["upload_KiB"] = static_cast<double>(jpeg.size()) / 1024;

    window->setRootViewController(nullptr);
    platform::UIApplication::sharedApplication().setDelegate(nullptr);
    platform::RunLoop::main().reset();
    platform::installClock(nullptr);
}
BENCHMARK(uploadScreenOpeningToUploadRequest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

}  // namespace

BENCHMARK_MAIN();

// The upload screen with a 12-megapixel photo: from its opening to the upload's arrival at a
// loopback server, and its JPEG loop with the configured size limit beside the same loop run one
// quality after the other.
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
#include "SideBySide.h"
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


// The app around an upload screen: data folder, resources with the upload address of a loopback
// server that counts the uploads (and refuses them, so nothing follows), a session with the photo.
class Scene {
public:
    Scene() {
        server_.server().Post("/upload", [this](const httplib::Request&, httplib::Response& response) {
            lastArrival = std::chrono::steady_clock::now();
            ++uploads;
            response.status = 500;
        });
        server_.start();
        testsupport::copyResourcesWithAddresses(VELORIN_SOURCE_RESOURCES, resources_.path(),
                                                {{"upLoadImageURL", server_.url("/upload")}});
        platform::AppFolders::setDataRoot(data_.path());
        platform::Bundle::main().setResourcePath(resources_.path());
        platform::installClock(std::make_shared<platform::ManualClock>());
        session_ = std::make_shared<velorin::AppDelegate>();
        platform::UIApplication::sharedApplication().setDelegate(session_);
        session_->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}}));
        session_->setGetImage(phonePhoto());
        window_ = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
        window_->makeKeyAndVisible();
        stack_ = platform::UINavigationController::initWithRootViewController(
            std::make_shared<platform::UIViewController>());
        window_->setRootViewController(stack_);
    }
    ~Scene() {
        window_->setRootViewController(nullptr);
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::RunLoop::main().reset();
        platform::installClock(nullptr);
    }

    // Opens a new upload screen and answers when its upload reached the server, in milliseconds
    // from the opening; a negative number when it never did. `mainThreadHeld` gets the time the
    // opening kept the main thread from drawing.
    double openUntilTheUploadArrives(double& mainThreadHeld) {
        const int uploadsBefore = uploads;
        const auto screen = std::make_shared<velorin::CourseViewController>();
        const SteadyTime opened = std::chrono::steady_clock::now();
        stack_->pushViewController(screen, false);
        mainThreadHeld = millisecondsBetween(opened, std::chrono::steady_clock::now());
        const bool arrived = platform::RunLoop::main().runUntil([&] { return uploads > uploadsBefore; }, 30);
        screen->reTakePhotoPressed();
        platform::RunLoop::main().advance(1.0);
        return arrived ? millisecondsBetween(opened, lastArrival.load()) : -1;
    }

    std::atomic<int> uploads = 0;
    std::atomic<SteadyTime> lastArrival{};

private:
    testsupport::LoopbackServer server_;
    testsupport::TempDir data_;
    testsupport::TempDir resources_;
    std::shared_ptr<velorin::AppDelegate> session_;
    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<platform::UINavigationController> stack_;
};

// From the screen's opening to its upload's arrival at the server (the JPEG loop and the face check
// run off the main thread while the screen opens, then the upload is sent), beside one JPEG encoding
// of the photo at quality 1.0, the least any upload of it takes.
void uploadScreenOpeningToUploadArrival(benchmark::State& state) {
    Scene scene;
    const platform::UIImagePtr photo = phonePhoto();
    double toArrival = 0;
    double mainThreadHeld = 0;
    double mainThreadHeldInAll = 0;
    besideEachOther(
        state, "openingToUploadArrival", "oneJpegEncoding",
        [&] {
            toArrival = scene.openUntilTheUploadArrives(mainThreadHeld);
            mainThreadHeldInAll += mainThreadHeld;
            if (toArrival < 0) {
                state.SkipWithError("the upload did not arrive");
            }
        },
        [&] { benchmark::DoNotOptimize(platform::UIImageJPEGRepresentation(*photo, 1.0)); });
    // The timed opening runs the loop until the server counted the upload; this is the arrival.
    state.counters["lastOpeningToArrival_ms"] = toArrival;
    // How long opening the screen kept the main thread, which draws the screen, from its frames.
    state.counters["openingOnTheMainThread_ms"] = mainThreadHeldInAll / static_cast<double>(state.iterations());
}
BENCHMARK(uploadScreenOpeningToUploadArrival)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The upload's JPEG loop with the configured size limit as the screen runs it, beside the same
// loop encoding one quality after the other, with the number of encodings the limit took.
void uploadJpegLoopBesideOneQualityAfterTheOther(benchmark::State& state) {
    const Scene scene;
    const platform::UIImagePtr photo = phonePhoto();
    const std::int64_t limit =
        velorin::uploadImageSizeLimit(velorin::loadParameterPlist::loadParameter().value_or(velorin::ParameterTable{}));
    int encodings = 0;
    platform::Bytes jpeg;
    besideEachOther(
        state, "screensLoop", "oneAfterTheOther",
        [&] { jpeg = velorin::jpegForUpload(*photo, limit); },
        [&] {
            encodings = 0;
            benchmark::DoNotOptimize(velorin::jpegForUpload(
                [&](double quality) {
                    ++encodings;
                    return platform::UIImageJPEGRepresentation(*photo, quality);
                },
                limit));
        });
    state.counters["jpegEncodings"] = encodings;
    state.counters["limit_KiB"] = static_cast<double>(limit);
    state.counters["upload_KiB"] = static_cast<double>(jpeg.size()) / 1024;
}
BENCHMARK(uploadJpegLoopBesideOneQualityAfterTheOther)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

BENCHMARK_MAIN();

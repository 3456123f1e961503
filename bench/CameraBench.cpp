// The camera: a webcam's 1280 × 720 picture through the curves filter onto the 750 × 1334 preview
// on one core, beside the bare resize every preview needs; the preview's frame rate from a picture
// camera with and without face metadata; the face finder beside dlib's bare detector on the same
// reduced picture; the photo button to the upload screen beside the upload screen's own opening;
// and the picker's first screenful of thumbnails of a 500-picture library beside making those
// thumbnails one after another.
#include <benchmark/benchmark.h>

#include <utime.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "SideBySide.h"
#include "app/AppDelegate.h"
#include "makeover/CourseViewController.h"
#include "makeover/GPUCameraViewController.h"
#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/CameraPreviewView.h"
#include "platform/camera/FaceFinder.h"
#include "platform/camera/FilterCamera.h"
#include "platform/camera/PortraitPictures.h"
#include "platform/photos/PhotoGridViewController.h"
#include "platform/photos/Thumbnails.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/CameraFixtures.h"
#include "support/ResourceCopy.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock since start, kept as a fraction; for example, 1500 microseconds
// gives 1.5.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall time of one run of work, in milliseconds. It times the parts of a round that the benchmark
// loop does not time.
double timed(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return millisecondsSince(start);
}

// The astronaut portrait on a webcam's 1280 × 720 frame, the face in the middle.
cv::Mat webcamPicture() {
    // imread gives BGR pixels, which later steps assume.
    const cv::Mat astronaut = cv::imread(VELORIN_SOURCE_RESOURCES "/../tests/fixtures/astronaut.png");
    cv::Mat frame;
    cv::resize(astronaut, frame, cv::Size(720, 720));
    // Reflects 280 columns onto each side of the 720 × 720 square, giving 280 + 720 + 280 = 1280
    // columns by 720 rows.
    cv::copyMakeBorder(frame, frame, 0, 0, 280, 280, cv::BORDER_REFLECT);
    return frame;
}

// The shipped curves.
std::shared_ptr<platform::CurvesFilter> shippedFilter() {
    // Points the process-wide main bundle at the source resources, so the named curve file is
    // looked up there. The change stays in effect for every later benchmark.
    platform::Bundle::main().setResourcePath(VELORIN_SOURCE_RESOURCES);
    return platform::CurvesFilter::initWithCurveFile("20160310");
}

// On one core.
void previewPictureBesideBareResize(benchmark::State& state) {
    // Limits OpenCV to one thread so both sides run on one core. The -1 at the end restores
    // OpenCV's default thread count.
    cv::setNumThreads(1);
    const cv::Mat frame = webcamPicture();
    const auto filter = shippedFilter();
    const cv::Size preview(750, 1334);
    // Both sides start from the same region with the preview's aspect, 750 / 1334 (about 0.56), so
    // the crop itself is not timed.
    const cv::Mat region = frame(platform::portraitRegion(frame.size(), 750.0 / 1334.0));
    const auto ours = [&] {
        // Our side filters the region and fits it to the preview, then wraps the result in a
        // UIImage without copying. DoNotOptimize keeps the image from being discarded.
        const cv::Mat shown = platform::previewPicture(region, preview, true, *filter);
        benchmark::DoNotOptimize(platform::UIImage::imageWithPixelsNoCopy(shown, 2));
    };
    const auto bare = [&] {
        cv::Mat shown;
        // The bare side does only the linear resize to 750 × 1334 that every preview needs, with
        // no curves.
        cv::resize(region, shown, preview, 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(shown.data);
    };
    besideEachOther(state, "preview", "bareResize", ours, bare);
    cv::setNumThreads(-1);
}
BENCHMARK(previewPictureBesideBareResize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The face finder (detector, 68 landmarks, pose) beside dlib's bare detector, on the reduced grey
// picture the camera's metadata output gives it.
void faceFinderBesideBareDetector(benchmark::State& state) {
    cv::setNumThreads(1);
    const std::shared_ptr<platform::FaceFinder> finder = platform::FaceFinder::shared();
    // shared() can give null; the benchmark then stops with an error instead of timing nothing.
    if (!finder) {
        state.SkipWithError("the landmark model is not installed");
        return;
    }
    const cv::Mat frame = webcamPicture();
    const cv::Mat region = frame(platform::portraitRegion(frame.size(), 750.0 / 1334.0));
    cv::Mat small;
    const int width = finder->workingWidth();
    // The height keeps the region's aspect using integer division. For a 405 × 720 region and a
    // working width of 200, it is 720 × 200 / 405 = 355 rows, rounded down.
    cv::resize(region, small, cv::Size(width, region.rows * width / region.cols), 0, 0, cv::INTER_AREA);
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    const auto ready = Clock::now();
    // Calls find every 20 ms until it returns a true result or a minute has passed. After a minute
    // the loop ends either way and timing starts.
    while (!finder->find(grey) && millisecondsSince(ready) < 60'000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // dlib's stock frontal detector is built once, outside timing. Both sides read the same grey
    // picture; cv_image wraps it without copying.
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    const auto ours = [&] { benchmark::DoNotOptimize(finder->find(grey)); };
    const auto bare = [&] { benchmark::DoNotOptimize(detector(dlib::cv_image<unsigned char>(grey))); };
    besideEachOther(state, "faceMetadata", "bareDetector", ours, bare);
    // Reports the working width, so runs made at different widths can be told apart.
    state.counters["width_px"] = width;
    cv::setNumThreads(-1);
}
BENCHMARK(faceFinderBesideBareDetector)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// A metadata delegate that does nothing but count. The count is atomic because deliveries come on
// the queue given with the delegate, while the caller reads the count after capture stops.
class QuietDelegate : public platform::AVCaptureMetadataOutputObjectsDelegate {
public:
    void captureOutputDidOutputMetadataObjects(platform::AVCaptureMetadataOutput&,
                                               const std::vector<platform::AVMetadataObject>&) override {
        ++deliveries;
    }
    std::atomic<int> deliveries{0};
};

// Frames shown per second by a preview fed by a picture camera (which delivers 30 a second), for
// two seconds of real time, with the face metadata of every picture the finder can take, or without.
double previewFramesPerSecond(const std::string& picture, bool withFaces, int& metadataDeliveries) {
    // Makes the next front camera a picture camera that replays this one file.
    platform::AVCaptureDevice::usePictureCameras({{picture, {}, {}}});
    platform::FilterCamera camera(platform::AVCaptureSessionPresetHigh, platform::AVCaptureDevicePosition::Front);
    auto preview = std::make_shared<platform::CameraPreviewView>(platform::Rect(0, 0, 375, 667));
    const auto filter = shippedFilter();
    // The chain is camera, then curves filter, then preview, so every shown picture has been
    // through the curves.
    camera.addTarget(filter);
    filter->addTarget(preview);
    const auto queue = std::make_shared<platform::DispatchQueue>("session queue");
    const auto delegate = std::make_shared<QuietDelegate>();
    // Only the run with faces adds a metadata output. It asks for face objects and hands them to
    // the counting delegate on its own queue.
    if (withFaces) {
        auto output = std::make_shared<platform::AVCaptureMetadataOutput>();
        camera.captureSession()->addOutput(output);
        output->setMetadataObjectTypes({platform::AVMetadataObjectTypeFace});
        output->setMetadataObjectsDelegate(delegate, queue);
    }
    camera.startCameraCapture();
    // Waits up to 10 s for the first shown picture, so the camera's start-up is not part of the
    // rate.
    platform::RunLoop::main().runUntil([&] { return preview->picturesShown() > 0; }, 10);
    const std::uint64_t before = preview->picturesShown();
    const auto start = Clock::now();
    // The predicate never holds, so runUntil returns only when its 2-second limit runs out, with
    // the main loop running all that time.
    platform::RunLoop::main().runUntil([] { return false; }, 2.0);
    // The count is divided by the elapsed time actually measured, not the nominal 2 s. For
    // example, 58 pictures in 2.03 s give about 28.6 frames a second.
    const double seconds = millisecondsSince(start) / 1000;
    camera.stopCameraCapture();
    // Read after capture has stopped, so the count no longer changes.
    metadataDeliveries = delegate->deliveries;
    return static_cast<double>(preview->picturesShown() - before) / seconds;
}

void previewFrameRateWithAndWithoutFaceMetadata(benchmark::State& state) {
    testsupport::TempDir folder;
    const std::string picture = camerafixtures::writePicture(folder.file("webcam.png"), webcamPicture());
    double withFaces = 0;
    double withoutFaces = 0;
    int deliveries = 0;
    for (auto _ : state) {
        // Takes the delivery count of the run without faces, which stays zero because no metadata
        // output is connected in that run.
        int unused = 0;
        withoutFaces += previewFramesPerSecond(picture, false, unused);
        // deliveries is overwritten every round, so only the last round's count is kept.
        // faceRecords_per_s divides it by the two-second window; for example, 60 deliveries give
        // 30.
        withFaces += previewFramesPerSecond(picture, true, deliveries);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["fps_withFaces"] = withFaces / iterations;
    state.counters["fps_withoutFaces"] = withoutFaces / iterations;
    // The sums share one iteration count, so their ratio equals the ratio of the means. For
    // example, 27 against 30 frames a second gives 0.9.
    state.counters["ratio"] = withFaces / withoutFaces;
    state.counters["faceRecords_per_s"] = deliveries / 2.0;
    // An empty list turns picture cameras off for the benchmarks that follow.
    platform::AVCaptureDevice::usePictureCameras({});
}
BENCHMARK(previewFrameRateWithAndWithoutFaceMetadata)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The app around a camera screen: resources with every server on the discard port, a window.
struct CameraScreenScene {
    // The copied resources have upLoadImageURL pointed at port 9 on the loopback address. The data
    // root, the bundle and the pictures folder all point into this scene's temporary folders.
    CameraScreenScene() {
        testsupport::copyResourcesWithAddresses(VELORIN_SOURCE_RESOURCES, resources.path(),
                                                {{"upLoadImageURL", "http://127.0.0.1:9/upload"}});
        platform::AppFolders::setDataRoot(data.path());
        platform::Bundle::main().setResourcePath(resources.path());
        platform::PicturesFolder::setPath(data.file("Pictures"));
        // A manual clock becomes the process clock for the scene's lifetime.
        platform::installClock(std::make_shared<platform::ManualClock>());
        // This scene's session becomes the app's delegate; the photo benchmark reads and sets the
        // taken photo through it.
        platform::UIApplication::sharedApplication().setDelegate(session);
        session->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}}));
        window->makeKeyAndVisible();
        // The root of the stack is an empty view controller, which every screen is pushed onto or
        // presented over.
        window->setRootViewController(stack);
    }
    // Teardown runs in roughly the reverse order of setup: dismiss whatever is presented, detach
    // the stack from the window, reset the main loop, then clear the delegate, the clock and the
    // pictures path.
    ~CameraScreenScene() {
        stack->dismissViewControllerAnimated(false);
        window->setRootViewController(nullptr);
        platform::RunLoop::main().reset();
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::installClock(nullptr);
        platform::PicturesFolder::setPath("");
    }

    // Members are built in this order and destroyed in reverse, so the stack, the window and the
    // session go before the temporary folders.
    testsupport::TempDir data;
    testsupport::TempDir resources;
    std::shared_ptr<velorin::AppDelegate> session = std::make_shared<velorin::AppDelegate>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>(platform::Rect(0, 0, 375, 667));
    std::shared_ptr<platform::UINavigationController> stack =
        platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
};

// From the photo button to the upload screen pushed (the next picture, the filter, the JPEG, its
// decoding, and the upload screen's opening with its JPEG loop and face check), beside the upload
// screen's opening alone with the same photo.
void photoButtonToUploadScreen(benchmark::State& state) {
    CameraScreenScene scene;
    const std::string picture = camerafixtures::writePicture(scene.data.file("webcam.png"), webcamPicture());
    platform::AVCaptureDevice::usePictureCameras({{picture, {}, {}}});
    // A scripted face finder is installed process-wide for the camera and upload screens, and
    // removed at the end.
    platform::FaceFinder::install(std::make_shared<camerafixtures::ScriptedFaceFinder>());
    double photoMilliseconds = 0;
    double openingMilliseconds = 0;
    for (auto _ : state) {
        auto camera = std::make_shared<velorin::GPUCameraViewController>();
        scene.stack->pushViewController(camera, false);
        // Waits until the camera view has shown a picture, so TakePhoto has a frame to take.
        platform::RunLoop::main().runUntil([&] { return camera->cameraView()->picturesShown() > 0; }, 10);
        // The camera stops being the top controller once the upload screen has been pushed over
        // it; that moment ends the photo timing.
        const auto pushed = [&] { return scene.stack->topViewController() != camera; };
        const auto start = Clock::now();
        camera->TakePhoto();
        platform::RunLoop::main().runUntil(pushed, 10);
        photoMilliseconds += millisecondsSince(start);

        // Takes the photo the session holds, returns to the root, and puts the photo back. The
        // second measurement then opens the upload screen with that same photo.
        const platform::UIImagePtr photo = scene.session->getImage();
        scene.stack->popToRootViewControllerAnimated(false);
        scene.session->setGetImage(photo);
        // Times only the synchronous push of the upload screen.
        openingMilliseconds += timed([&] {
            scene.stack->pushViewController(std::make_shared<velorin::CourseViewController>(), false);
        });
        scene.stack->popToRootViewControllerAnimated(false);
        // Resets the main run loop before the next round starts.
        platform::RunLoop::main().reset();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["photoToUpload_ms"] = photoMilliseconds / iterations;
    state.counters["uploadOpening_ms"] = openingMilliseconds / iterations;
    // For example, 300 ms from photo to upload screen against a 120 ms opening gives 2.5.
    state.counters["ratio"] = photoMilliseconds / openingMilliseconds;
    platform::FaceFinder::install(nullptr);
    platform::AVCaptureDevice::usePictureCameras({});
}
BENCHMARK(photoButtonToUploadScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A library of 500 phone-sized pictures (1600 × 1200), each a shade of the astronaut.
void writeLibrary(const std::string& folder, int count) {
    const cv::Mat astronaut = cv::imread(VELORIN_SOURCE_RESOURCES "/../tests/fixtures/astronaut.png");
    cv::Mat base;
    cv::resize(astronaut, base, cv::Size(1600, 1200));
    std::vector<std::uint8_t> jpeg;
    for (int i = 0; i < count; ++i) {
        // Adds i % 50 to the first (blue) channel, with saturation. That makes 50 shades, each
        // repeated ten times across the 500 pictures, all encoded at JPEG quality 85.
        cv::imencode(".jpg", base + cv::Scalar(i % 50, 0, 0), jpeg, {cv::IMWRITE_JPEG_QUALITY, 85});
        const std::string path = folder + "/photo" + std::to_string(i) + ".jpg";
        // Files are named photo0.jpg through photo499.jpg, the same names touchLibrary later
        // builds.
        platform::writeFileAtomically(path, jpeg);
    }
}

// Every picture changed now: the thumbnail cache made before knows none of them.
void touchLibrary(const std::string& folder, int count, long stamp) {
    for (int i = 0; i < count; ++i) {
        // Both times are set to stamp + i, so every file gets its own time. Callers raise stamp by
        // 500 before each call, so no time is ever reused; with a first stamp of 1,000,500, the
        // files get 1,000,500 through 1,000,999.
        const utimbuf times{stamp + i, stamp + i};
        ::utime((folder + "/photo" + std::to_string(i) + ".jpg").c_str(), &times);
    }
}

void pickerFirstScreenfulOf500Pictures(benchmark::State& state) {
    constexpr int kLibrary = 500;
    CameraScreenScene scene;
    const std::string folder = scene.data.file("Pictures");
    platform::createDirectories(folder);
    writeLibrary(folder, kLibrary);
    double firstScreenMilliseconds = 0;
    double oneByOneMilliseconds = 0;
    std::size_t shown = 0;
    std::size_t cells = 0;
    // The starting stamp is in seconds; each touch adds kLibrary to it first.
    long stamp = 1'000'000;
    for (auto _ : state) {
        touchLibrary(folder, kLibrary, stamp += kLibrary);
        const auto start = Clock::now();
        auto picker = platform::UIImagePickerController::imagePickerController();
        scene.stack->presentViewController(picker, false);
        const auto grid = std::dynamic_pointer_cast<platform::PhotoGridViewController>(picker->topViewController());
        // Waits up to 30 s for the grid to list the library. Laying out the window then creates
        // the visible thumbnail views.
        platform::RunLoop::main().runUntil([&] { return grid->hasListed(); }, 30);
        scene.window->layoutIfNeeded();
        platform::RunLoop::main().runUntil(
            [&] {
                for (const auto& place : grid->visibleThumbnailViews()) {
                    // A view with a non-negative tag and no image yet keeps the wait going; views
                    // with a negative tag are ignored.
                    if (place->tag() >= 0 && !place->image()) {
                        return false;
                    }
                }
                return true;
            },
            30);
        firstScreenMilliseconds += millisecondsSince(start);
        // Both counts keep the last round's values only.
        shown = grid->visibleThumbnailViews().size();
        cells = grid->gridView()->subviews().size();

        // Touches the files again, so the one-by-one side also finds no thumbnail made before.
        touchLibrary(folder, kLibrary, stamp += kLibrary);
        const std::vector<platform::PhotoFile> photos = grid->photos();
        oneByOneMilliseconds += timed([&] {
            // Makes thumbnails for the first `shown` photos in the grid's order, one at a time,
            // never going past the list's end.
            for (std::size_t i = 0; i < shown && i < photos.size(); ++i) {
                benchmark::DoNotOptimize(platform::makeThumbnailJpeg(photos[i].path));
            }
        });
        scene.stack->dismissViewControllerAnimated(false);
        platform::RunLoop::main().reset();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["firstScreen_ms"] = firstScreenMilliseconds / iterations;
    state.counters["oneByOne_ms"] = oneByOneMilliseconds / iterations;
    // A value above 1 means the first screenful took longer than making the same thumbnails one
    // after another.
    state.counters["ratio"] = firstScreenMilliseconds / oneByOneMilliseconds;
    state.counters["thumbnailsInView"] = static_cast<double>(shown);
    state.counters["gridSubviews"] = static_cast<double>(cells);
}
BENCHMARK(pickerFirstScreenfulOf500Pictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

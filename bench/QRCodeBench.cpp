// QR reading: one 1280 x 720 camera frame decoded in the reader's area of interest beside decoded
// whole; and the preview's frame rate of a running camera with the reader on beside without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <opencv2/imgproc.hpp>

#include "SideBySide.h"
#include "platform/camera/AVCaptureDeviceInput.h"
#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/AVCaptureSession.h"
#include "platform/camera/AVCaptureVideoPreviewLayer.h"
#include "platform/camera/QRCodeDecoder.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "support/CameraFixtures.h"
#include "support/QRCodePictures.h"
#include "support/TempDir.h"

namespace {

// Both benchmarks use this one area, so direct decoding and the running reader look at the same
// region.
const platform::Rect kAreaOfInterest(0.2, 0.2, 0.8, 0.8);

// An empty text gives an empty Mat, which makes a 1280 x 720 scene with no code in it. The scene
// is converted to one grey channel before it is decoded.
cv::Mat greyFrame(const std::string& text) {
    const cv::Mat code = text.empty() ? cv::Mat() : testsupport::qrCodePicture(text, 300);
    cv::Mat grey;
    cv::cvtColor(testsupport::sceneWithCode(code, {1280, 720}, {640, 300}), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

void decodeAreaOfInterestBesideWholeFrame(benchmark::State& state, const std::string& text) {
    const cv::Mat frame = greyFrame(text);
    // Before timing, checks that the area decode really reads the code. The check is skipped
    // without a code, where nothing should be found.
    if (!text.empty() && !platform::decodeQRCode(frame, kAreaOfInterest)) {
        state.SkipWithError("the code is not read");
        return;
    }
    besideEachOther(
        state, "area", "whole", [&] { benchmark::DoNotOptimize(platform::decodeQRCode(frame, kAreaOfInterest)); },
        [&] { benchmark::DoNotOptimize(platform::decodeQRCode(frame)); });
}
BENCHMARK_CAPTURE(decodeAreaOfInterestBesideWholeFrame, withCode, std::string("https://velorin.example/verify?c=42"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
// The empty string is the case without a code.
BENCHMARK_CAPTURE(decodeAreaOfInterestBesideWholeFrame, withoutCode, std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// Discards every result, so the reading side pays only for looking at pictures.
class IgnoringDelegate : public platform::AVCaptureMetadataOutputObjectsDelegate {
public:
    void captureOutputDidOutputMetadataObjects(platform::AVCaptureMetadataOutput&,
                                               const std::vector<platform::AVMetadataObject>&) override {}
};

// Preview pictures shown per second of a camera of 1280 x 720 pictures without a code (the
// reader's slowest case), while the main run loop runs, for `seconds`.
double previewRate(bool reading, double seconds, std::uint64_t& looked) {
    const auto session = std::make_shared<platform::AVCaptureSession>();
    std::string error;
    const auto input = platform::AVCaptureDeviceInput::deviceInputWithDevice(
        platform::AVCaptureDevice::defaultDeviceWithMediaType(platform::AVMediaType::Video),
        session->preferredPictureSize(), error);
    if (!input) {
        return 0;
    }
    session->addInput(input);
    const auto delegate = std::make_shared<IgnoringDelegate>();
    const auto queue = std::make_shared<platform::DispatchQueue>("myQueue");
    const auto output = std::make_shared<platform::AVCaptureMetadataOutput>();
    session->addOutput(output);
    // Without reading, the output is still attached to the session but has no types and no
    // delegate.
    if (reading) {
        output->setMetadataObjectTypes({platform::AVMetadataObjectTypeQRCode});
        output->setRectOfInterest(kAreaOfInterest);
        output->setMetadataObjectsDelegate(delegate, queue);
    }
    const auto preview = platform::AVCaptureVideoPreviewLayer::layerWithSession(session);
    preview->setFrame(platform::Rect(0, 0, 375, 440));

    session->startRunning();
    // The predicate is always false, so the loop runs for the whole time limit.
    platform::RunLoop::main().runUntil([] { return false; }, 0.5);
    const std::uint64_t before = preview->picturesShown();
    const std::uint64_t lookedBefore = output->picturesLookedAt();
    platform::RunLoop::main().runUntil([] { return false; }, seconds);
    const std::uint64_t shown = preview->picturesShown() - before;
    looked = output->picturesLookedAt() - lookedBefore;
    session->stopRunning();
    // Lets the work still pending after the stop finish before the session and its outputs go out
    // of scope.
    platform::RunLoop::main().runUntilIdle();
    return static_cast<double>(shown) / seconds;
}

void previewRateReadingBesideNotReading(benchmark::State& state) {
    const testsupport::TempDir folder;
    // The fixture camera shows a scene with no code, the reader's slowest case.
    const camerafixtures::PictureCamerasInUse cameras({{camerafixtures::writePicture(
        folder.file("camera.png"), testsupport::sceneWithCode(cv::Mat(), {1280, 720}, {0, 0}))}});
    double reading = 0;
    double notReading = 0;
    std::uint64_t looked = 0;
    std::uint64_t ignored = 0;
    for (auto _ : state) {
        notReading += previewRate(false, 2.0, ignored);
        // `looked` is assigned, not added to, so decoded_per_s comes from the last reading window
        // alone.
        reading += previewRate(true, 2.0, looked);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["reading_fps"] = reading / iterations;
    state.counters["notReading_fps"] = notReading / iterations;
    // A ratio of the sums equals the ratio of the means, since both sums cover the same
    // iterations.
    state.counters["ratio"] = reading / notReading;
    // Divides by the same 2.0 seconds that each window was given.
    state.counters["decoded_per_s"] = static_cast<double>(looked) / 2.0;
}
BENCHMARK(previewRateReadingBesideNotReading)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

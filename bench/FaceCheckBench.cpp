// The face check of a 12-megapixel photo next to the bare detection it is built around.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <vector>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "PhonePhoto.h"
#include "SideBySide.h"
#include "makeover/FaceDetection.h"
#include "makeover/FaceSearch.h"
#include "platform/image/UIImage.h"
#include "platform/storage/Bundle.h"

namespace {

void faceDetectBesideBareDetection(benchmark::State& state) {
    velorin::FaceDetection detection;
    // If no face is found in the photo, the benchmark is skipped rather than timed.
    if (!detection.FaceDetect(*phonePhoto())) {
        state.SkipWithError("no face found");
        return;
    }
    // The bare classifier loads the bundle's cascade file. If the resource is missing, it gets an
    // empty path.
    cv::CascadeClassifier classifier(
        platform::Bundle::main().pathForResource("haarcascade_frontalface_alt", "xml").value_or(""));
    // The bare side's picture is prepared once, outside timing, so that side times detection
    // alone.
    const cv::Mat small = velorin::equalisedHalfSizeGrey(detection.CreateIplImageFromUIImage(*phonePhoto()));
    std::vector<cv::Rect> faces;

    besideEachOther(
        state, "faceDetect", "bareDetect", [&] { benchmark::DoNotOptimize(detection.FaceDetect(*phonePhoto())); },
        [&] {
            // Scale step 1.1, at least 2 neighbours, Canny pruning, a smallest face of 40 × 40 and
            // no largest size.
            classifier.detectMultiScale(small, faces, 1.1, 2, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(40, 40),
                                        cv::Size());
            benchmark::DoNotOptimize(faces.data());
        });
}
BENCHMARK(faceDetectBesideBareDetection)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10);

// What the check adds: drawing the photo, grey, equalising, halving and cutting out the face.
void preparationAndCrop(benchmark::State& state) {
    velorin::FaceDetection detection;
    // A fixed rectangle is passed through fullSizeRect before cropping, so this benchmark runs no
    // detection.
    const cv::Rect face(260, 120, 300, 300);
    for (auto _ : state) {
        const cv::Mat photo = detection.CreateIplImageFromUIImage(*phonePhoto());
        benchmark::DoNotOptimize(velorin::equalisedHalfSizeGrey(photo).data);
        cv::Mat crop;
        // Converts the crop from BGR to RGB before it is wrapped back into an image.
        cv::cvtColor(photo(velorin::fullSizeRect(face)), crop, cv::COLOR_BGR2RGB);
        benchmark::DoNotOptimize(detection.UIImageFromIplImage(crop));
    }
}
BENCHMARK(preparationAndCrop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

BENCHMARK_MAIN();

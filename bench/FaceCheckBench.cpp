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
#include "makeover/FaceDetection.h"
#include "makeover/FaceSearch.h"
#include "platform/image/UIImage.h"
#include "platform/storage/Bundle.h"

namespace {

// Both in every iteration, taking turns at going first, so that the load of the machine weighs on
// both alike; the counters give each one's mean and the check's overhead over the bare detection.
void faceDetectBesideBareDetection(benchmark::State& state) {
    velorin::FaceDetection detection;
    if (!detection.FaceDetect(*phonePhoto())) {
        state.SkipWithError("no face found");
        return;
    }
    cv::CascadeClassifier classifier(
        platform::Bundle::main().pathForResource("haarcascade_frontalface_alt", "xml").value_or(""));
    const cv::Mat small = velorin::equalisedHalfSizeGrey(detection.CreateIplImageFromUIImage(*phonePhoto()));
    std::vector<cv::Rect> faces;

    const auto timed = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const auto check = [&] { benchmark::DoNotOptimize(detection.FaceDetect(*phonePhoto())); };
    const auto bare = [&] {
        classifier.detectMultiScale(small, faces, 1.1, 2, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(40, 40), cv::Size());
        benchmark::DoNotOptimize(faces.data());
    };
    double checkMilliseconds = 0;
    double bareMilliseconds = 0;
    bool checkFirst = true;
    for (auto _ : state) {
        if (checkFirst) {
            checkMilliseconds += timed(check);
            bareMilliseconds += timed(bare);
        } else {
            bareMilliseconds += timed(bare);
            checkMilliseconds += timed(check);
        }
        checkFirst = !checkFirst;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["faceDetect_ms"] = checkMilliseconds / iterations;
    state.counters["bareDetect_ms"] = bareMilliseconds / iterations;
    state.counters["overhead_pct"] = 100 * (checkMilliseconds / bareMilliseconds - 1);
}
BENCHMARK(faceDetectBesideBareDetection)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10);

// What the check adds: drawing the photo, grey, equalising, halving and cutting out the face.
void preparationAndCrop(benchmark::State& state) {
    velorin::FaceDetection detection;
    const cv::Rect face(260, 120, 300, 300);
    for (auto _ : state) {
        const cv::Mat photo = detection.CreateIplImageFromUIImage(*phonePhoto());
        benchmark::DoNotOptimize(velorin::equalisedHalfSizeGrey(photo).data);
        cv::Mat crop;
        cv::cvtColor(photo(velorin::fullSizeRect(face)), crop, cv::COLOR_BGR2RGB);
        benchmark::DoNotOptimize(detection.UIImageFromIplImage(crop));
    }
}
BENCHMARK(preparationAndCrop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

}  // namespace

BENCHMARK_MAIN();

#include "server/FaceLandmarker.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <mutex>

namespace refserver {

namespace {

// The detector's cost grows with the pixel count while the landmarks need full detail, so faces
// are found on a copy no larger than this and fitted on the photo itself.
constexpr int detectionLongSide = 640;

}  // namespace

struct FaceLandmarker::Models {
    std::mutex detectorMutex;  // the detector keeps scratch buffers between calls
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
};

FaceLandmarker::FaceLandmarker(std::shared_ptr<Models> models) : models_(std::move(models)) {}

std::optional<FaceLandmarker> FaceLandmarker::load(const std::string& shapePredictorPath) {
    auto models = std::make_shared<Models>();
    try {
        dlib::deserialize(shapePredictorPath) >> models->predictor;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (models->predictor.num_parts() != 68) {
        return std::nullopt;
    }
    return FaceLandmarker(std::move(models));
}

std::optional<FaceLandmarks> FaceLandmarker::find(const cv::Mat& bgrPhoto) const {
    if (bgrPhoto.empty() || bgrPhoto.type() != CV_8UC3) {
        return std::nullopt;
    }
    cv::Mat gray;
    cv::cvtColor(bgrPhoto, gray, cv::COLOR_BGR2GRAY);
    const double scale = std::min(1.0, double(detectionLongSide) / std::max(gray.cols, gray.rows));
    cv::Mat small = gray;
    if (scale < 1.0) {
        const cv::Size smallSize(std::max(1, int(gray.cols * scale)), std::max(1, int(gray.rows * scale)));
        cv::resize(gray, small, smallSize, 0, 0, cv::INTER_AREA);
    }

    std::vector<dlib::rect_detection> faces;
    {
        const std::lock_guard lock(models_->detectorMutex);
        models_->detector(dlib::cv_image<unsigned char>(small), faces);
    }
    if (faces.empty()) {
        return std::nullopt;
    }
    // Prints and badges on clothes pass for faces now and then, but never as surely as the face itself.
    const dlib::rectangle best = std::max_element(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
                                     return a.detection_confidence < b.detection_confidence;
                                 })->rect;
    const dlib::rectangle face(long(best.left() / scale), long(best.top() / scale), long(best.right() / scale),
                               long(best.bottom() / scale));

    const dlib::full_object_detection shape = models_->predictor(dlib::cv_image<unsigned char>(gray), face);
    FaceLandmarks landmarks;
    for (std::size_t i = 0; i < landmarks.points.size(); ++i) {
        landmarks.points[i] = cv::Point2f(float(shape.part(i).x()), float(shape.part(i).y()));
    }
    return landmarks;
}

}  // namespace refserver

#include "server/FaceLandmarker.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <limits>
#include <mutex>

namespace refserver {

namespace {

// The detector's cost grows with the pixel count while the landmarks need full detail, so faces
// are found on a copy no larger than this and fitted on the photo itself.
constexpr int detectionLongSide = 640;

// A print or a badge on clothes passes for a face now and then, but only just, where faces score
// well above it. Unless no detection scores that well, only those that do count as faces.
constexpr double sureFaceScore = 0.5;

double sureFaceBar(const std::vector<dlib::rect_detection>& detections) {
    double best = -std::numeric_limits<double>::infinity();
    for (const dlib::rect_detection& detection : detections) {
        best = std::max(best, detection.detection_confidence);
    }
    return std::min(sureFaceScore, best / 2.0);
}

// The detections that score at least `bar`, largest first; among equal sizes the detector's order.
std::vector<dlib::rectangle> largestFirst(const std::vector<dlib::rect_detection>& detections, double bar) {
    std::vector<dlib::rectangle> faces;
    for (const dlib::rect_detection& detection : detections) {
        if (detection.detection_confidence >= bar) {
            faces.push_back(detection.rect);
        }
    }
    std::stable_sort(faces.begin(), faces.end(),
                     [](const dlib::rectangle& a, const dlib::rectangle& b) { return a.area() > b.area(); });
    return faces;
}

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
    const cv::Mat gray = grayOf(bgrPhoto);
    if (gray.empty()) {
        return std::nullopt;
    }
    const std::vector<dlib::rect_detection> detections = detect(gray);
    const std::vector<dlib::rectangle> faces = largestFirst(detections, sureFaceBar(detections));
    if (faces.empty()) {
        return std::nullopt;
    }
    return fit(gray, faces.front());
}

std::vector<FaceLandmarks> FaceLandmarker::findAll(const cv::Mat& bgrPhoto) const {
    const cv::Mat gray = grayOf(bgrPhoto);
    if (gray.empty()) {
        return {};
    }
    const std::vector<dlib::rect_detection> detections = detect(gray);
    std::vector<FaceLandmarks> found;
    for (const dlib::rectangle& face : largestFirst(detections, sureFaceBar(detections))) {
        found.push_back(fit(gray, face));
    }
    return found;
}

cv::Mat FaceLandmarker::grayOf(const cv::Mat& bgrPhoto) {
    cv::Mat gray;
    if (!bgrPhoto.empty() && bgrPhoto.type() == CV_8UC3) {
        cv::cvtColor(bgrPhoto, gray, cv::COLOR_BGR2GRAY);
    }
    return gray;
}

std::vector<dlib::rect_detection> FaceLandmarker::detect(const cv::Mat& gray) const {
    const double scale = std::min(1.0, double(detectionLongSide) / std::max(gray.cols, gray.rows));
    cv::Mat small = gray;
    if (scale < 1.0) {
        const cv::Size smallSize(std::max(1, int(gray.cols * scale)), std::max(1, int(gray.rows * scale)));
        cv::resize(gray, small, smallSize, 0, 0, cv::INTER_AREA);
    }
    std::vector<dlib::rect_detection> detections;
    {
        const std::lock_guard lock(models_->detectorMutex);
        models_->detector(dlib::cv_image<unsigned char>(small), detections);
    }
    for (dlib::rect_detection& detection : detections) {
        const dlib::rectangle& onSmall = detection.rect;
        detection.rect = dlib::rectangle(long(onSmall.left() / scale), long(onSmall.top() / scale),
                                         long(onSmall.right() / scale), long(onSmall.bottom() / scale));
    }
    return detections;
}

FaceLandmarks FaceLandmarker::fit(const cv::Mat& gray, const dlib::rectangle& face) const {
    const dlib::full_object_detection shape = models_->predictor(dlib::cv_image<unsigned char>(gray), face);
    FaceLandmarks landmarks;
    for (std::size_t i = 0; i < landmarks.points.size(); ++i) {
        landmarks.points[i] = cv::Point2f(float(shape.part(i).x()), float(shape.part(i).y()));
    }
    return landmarks;
}

}  // namespace refserver

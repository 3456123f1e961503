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

// The app lets a photo through with a face of 80 pixels, the smallest the detector finds, seen on an
// equalised grey. A face that the quick look misses, in a dark or washed-out photo or too small on
// a copy of a large one, is looked for on the equalised grey, then on a copy up to this size.
constexpr int wholePhotoLongSide = 4096;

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

struct FaceLandmarker::Detector {
    std::mutex mutex;  // the detector keeps scratch buffers between calls
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
};

struct FaceLandmarker::Models {
    Detector quick;
    // A look at a whole large photo takes a second: it has a detector of its own, so that quick
    // looks go on meanwhile and such looks take one core at most.
    Detector wholePhoto;
    dlib::shape_predictor predictor;
};

struct FaceLandmarker::Look {
    cv::Mat gray;
    std::vector<dlib::rect_detection> detections;
    // The least score that counts as a face.
    double bar = 0;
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
    const Look seen = look(bgrPhoto);
    const std::vector<dlib::rectangle> faces = largestFirst(seen.detections, seen.bar);
    if (faces.empty()) {
        return std::nullopt;
    }
    return fit(seen.gray, faces.front());
}

std::vector<FaceLandmarks> FaceLandmarker::findAll(const cv::Mat& bgrPhoto) const {
    const Look seen = look(bgrPhoto);
    std::vector<FaceLandmarks> found;
    for (const dlib::rectangle& face : largestFirst(seen.detections, seen.bar)) {
        found.push_back(fit(seen.gray, face));
    }
    return found;
}

FaceLandmarker::Look FaceLandmarker::look(const cv::Mat& bgrPhoto) const {
    Look seen{grayOf(bgrPhoto), {}, 0};
    if (seen.gray.empty()) {
        return seen;
    }
    seen.detections = detect(seen.gray, detectionLongSide, models_->quick);
    if (!seen.detections.empty()) {
        seen.bar = sureFaceBar(seen.detections);
        return seen;
    }
    // The later looks find more than faces (a badge on a washed-out suit), so only sure faces count.
    seen.bar = sureFaceScore;
    // The landmarks are fitted on the grey the face was found on: in a dark photo the equalised
    // one holds their detail.
    cv::Mat equalised;
    cv::equalizeHist(seen.gray, equalised);
    auto detections = detect(equalised, detectionLongSide, models_->quick);
    if (!largestFirst(detections, seen.bar).empty()) {
        return Look{equalised, std::move(detections), seen.bar};
    }
    if (std::max(seen.gray.cols, seen.gray.rows) > detectionLongSide) {
        seen.detections = detect(seen.gray, wholePhotoLongSide, models_->wholePhoto);
    }
    return seen;
}

cv::Mat FaceLandmarker::grayOf(const cv::Mat& bgrPhoto) {
    cv::Mat gray;
    if (!bgrPhoto.empty() && bgrPhoto.type() == CV_8UC3) {
        cv::cvtColor(bgrPhoto, gray, cv::COLOR_BGR2GRAY);
    }
    return gray;
}

std::vector<dlib::rect_detection> FaceLandmarker::detect(const cv::Mat& gray, int longSide, Detector& detector) {
    const double scale = std::min(1.0, double(longSide) / std::max(gray.cols, gray.rows));
    cv::Mat small = gray;
    if (scale < 1.0) {
        const cv::Size smallSize(std::max(1, int(gray.cols * scale)), std::max(1, int(gray.rows * scale)));
        cv::resize(gray, small, smallSize, 0, 0, cv::INTER_AREA);
    }
    std::vector<dlib::rect_detection> detections;
    {
        const std::lock_guard lock(detector.mutex);
        detector.detector(dlib::cv_image<unsigned char>(small), detections);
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

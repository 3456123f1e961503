#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dlib {
class rectangle;
struct rect_detection;
}  // namespace dlib

namespace refserver {

// Finds the faces of a photo and their 68 landmarks. The models take about a second to load, so
// one landmarker serves a whole process; its calls may come from several threads at once.
class FaceLandmarker {
public:
    static std::optional<FaceLandmarker> load(const std::string& shapePredictorPath);

    // The largest face, the one the app's face check keeps: on a group photo the user is the one
    // nearest the camera, and that is not always the face the detector is surest of. Detections
    // that score far below a real face (prints on clothes) do not count. Faces are looked for on a
    // shrunk copy first; when it shows none, on an equalised one (a dark photo), then on the photo at
    // up to 4096 pixels (a face of 80 pixels on a large photo, which the app's check lets through).
    std::optional<FaceLandmarks> find(const cv::Mat& bgrPhoto) const;

    // Every face that counts, the largest first; among faces of equal size the detector's order holds.
    std::vector<FaceLandmarks> findAll(const cv::Mat& bgrPhoto) const;

private:
    struct Detector;
    struct Models;
    // The faces found on a photo and the grey they were found on.
    struct Look;
    explicit FaceLandmarker(std::shared_ptr<Models> models);

    static cv::Mat grayOf(const cv::Mat& bgrPhoto);  // empty unless the photo is 8-bit BGR
    Look look(const cv::Mat& bgrPhoto) const;
    // The faces on a copy of `gray` whose long side is at most `longSide`, in the photo's pixels.
    static std::vector<dlib::rect_detection> detect(const cv::Mat& gray, int longSide, Detector& detector);
    FaceLandmarks fit(const cv::Mat& gray, const dlib::rectangle& face) const;

    std::shared_ptr<Models> models_;
};

}  // namespace refserver

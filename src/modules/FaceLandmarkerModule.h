#pragma once

#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace platform {

// A face as the landmark module finds it: its box and its 68 landmarks (dlib's numbering), in the
// picture's pixels.
struct LandmarkedFace {
    cv::Rect2d box;
    std::vector<cv::Point2d> landmarks;
};

// dlib's frontal face detector and 68-point shape predictor. One thread at a time.
class FaceLandmarker {
public:
    virtual ~FaceLandmarker() = default;

    // The faces of an 8-bit grey picture; none when the detection fails.
    virtual std::vector<LandmarkedFace> find(const cv::Mat& grey) = 0;
};

}  // namespace platform

// The entry of the module on dlib: the landmarker with the model of that file, or null and why in
// `error`. Never throws.
extern "C" __attribute__((visibility("default"))) platform::FaceLandmarker* velorinLoadFaceLandmarker(
    const char* modelPath, std::string* error);

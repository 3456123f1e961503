#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace platform {

// A trained cascade of OpenCV's object detection (a frontal-face Haar cascade, say). Made by
// loadObjectCascade; one object is used by one thread at a time.
class ObjectCascade {
public:
    virtual ~ObjectCascade() = default;

    // The objects found on an 8-bit grey image, as OpenCV's multi-scale detection finds them: windows
    // grown by `scaleStep` from `smallest` up to `largest` (empty: no bound), kept where at least
    // `minimumNeighbours` overlapping windows agree, Canny pruning when asked for. Empty as well when
    // the detection fails.
    virtual std::vector<cv::Rect> detectMultiScale(const cv::Mat& grey, double scaleStep, int minimumNeighbours,
                                                   bool cannyPruning, cv::Size smallest, cv::Size largest) = 0;
};

// The cascade of the file at `path`. OpenCV's object detection and the machine-learning libraries it
// pulls in are loaded by the first call, as a module of the app's own: null when that module cannot
// be loaded (with a line in the system log) or the file does not hold a cascade (without one).
std::unique_ptr<ObjectCascade> loadObjectCascade(const std::string& path);

}  // namespace platform

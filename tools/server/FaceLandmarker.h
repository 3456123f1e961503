#pragma once

#include "server/FaceLandmarks.h"

#include <opencv2/core.hpp>

#include <memory>
#include <optional>
#include <string>

namespace refserver {

// Finds the surest face of a photo and its 68 landmarks. The models take about a second to load,
// so one landmarker serves a whole process; find() may be called from several threads at once.
class FaceLandmarker {
public:
    static std::optional<FaceLandmarker> load(const std::string& shapePredictorPath);

    std::optional<FaceLandmarks> find(const cv::Mat& bgrPhoto) const;

private:
    struct Models;
    explicit FaceLandmarker(std::shared_ptr<Models> models);

    std::shared_ptr<Models> models_;
};

}  // namespace refserver

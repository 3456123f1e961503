#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/camera/AcvCurves.h"
#include "platform/camera/CameraPreviewView.h"

namespace platform {

// A colour filter between the camera and what shows its pictures: each channel goes through its
// tone curve, then all three through the composite one, as one lookup table. Thread-safe: the
// camera applies it on its capture thread while the screen holds it on the main thread.
class CurvesFilter {
public:
    // Straight curves: pictures pass unchanged.
    CurvesFilter();
    explicit CurvesFilter(const ToneCurves& curves);

    // The curves file "<name>.acv" of the main bundle. A file that is missing, too large, malformed
    // or cut off gives one system-log line and straight curves.
    static std::shared_ptr<CurvesFilter> initWithCurveFile(const std::string& name);

    bool isIdentity() const { return identity_; }

    // Filters 8-bit pixels of 3 or 4 channels; `bgr` says the first channel is blue. A fourth
    // channel (alpha) passes unchanged. `to` may be `from`.
    void apply(const cv::Mat& from, cv::Mat& to, bool bgr) const;

    // Where the filtered pictures go.
    void addTarget(const std::shared_ptr<CameraPreviewView>& preview);
    std::vector<std::shared_ptr<CameraPreviewView::PictureSink>> targets() const;

private:
    cv::Mat rgbTable_;
    cv::Mat bgrTable_;
    cv::Mat rgbaTable_;
    cv::Mat bgraTable_;
    bool identity_ = true;

    mutable std::mutex targetsMutex_;
    std::vector<std::shared_ptr<CameraPreviewView::PictureSink>> targets_;
};

}  // namespace platform

#pragma once

#include <optional>

#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace platform {

class CurvesFilter;

// The camera's output is portrait whatever the camera: the centred part of its picture with the
// preview's proportions (width / height), which the preview fills.
cv::Rect portraitRegion(cv::Size picture, double aspect);

// A preview picture: the region through the filter, as RGBA of the given size, mirrored when asked.
cv::Mat previewPicture(const cv::Mat& bgrRegion, cv::Size size, bool mirrored, const CurvesFilter& filter);

// A still photo: the region at the camera's full resolution, mirrored when asked, through the
// filter when there is one, as JPEG bytes.
std::optional<Bytes> stillPhotoJpeg(const cv::Mat& bgrRegion, bool mirrored, const CurvesFilter* filter);

}  // namespace platform

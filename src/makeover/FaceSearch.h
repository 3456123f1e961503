#pragma once

#include <optional>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/image/ObjectCascade.h"

namespace velorin {

// The steps of the face check that work on OpenCV images, in the order the check runs them.

// The size of the image the detector scans: each side of the photo halved, truncated toward zero.
cv::Size halfSizeOf(cv::Size photo);

// The photo in grey, histogram-equalised, then shrunk to halfSizeOf with linear interpolation. The
// photo is 8-bit BGR, or RGBA as images keep their pixels: the same colours give the same grey.
// Empty when a half side would be zero.
cv::Mat equalisedHalfSizeGrey(const cv::Mat& photo);

// Faces of at least 40 x 40 on the half-size grey image, scale step 1.1, two neighbours, Canny
// pruning asked for. OpenCV's worker threads leave the order of its result to chance, so the faces
// come sorted top to bottom, then left to right (then narrower before wider, lower before taller).
std::vector<cv::Rect> detectFaces(platform::ObjectCascade& classifier, const cv::Mat& halfSizeGrey);

// The face of the largest area, visiting the faces in the order given: a face wins only with a
// strictly larger area, so among equal areas the first one wins. Nothing for no faces.
std::optional<cv::Rect> largestFace(const std::vector<cv::Rect>& faces);

// A face found on the half-size image, scaled back to the full-size photo: corner and sides doubled.
cv::Rect fullSizeRect(const cv::Rect& halfSizeFace);

}  // namespace velorin

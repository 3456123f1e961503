#pragma once

#include "server/BrowTemplates.h"
#include "server/FaceLandmarker.h"

#include <opencv2/core.hpp>

#include <string>

namespace servertest {

// The server's face models and templates, loaded once for the whole test binary.
const refserver::FaceLandmarker& landmarker();
const refserver::BrowTemplates& browTemplates();

// A photo of tests/fixtures, decoded, and the landmarks of the face the server would take.
struct FacePhoto {
    cv::Mat photo;
    refserver::FaceLandmarks landmarks;
};

FacePhoto facePhoto(const std::string& fixture);

// 255 on both eyes, grown by `margin` pixels.
cv::Mat eyesOf(cv::Size size, const refserver::FaceLandmarks& landmarks, int margin);

}  // namespace servertest

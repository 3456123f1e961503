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

// A face drawn from `landmarks` on a picture of `size`: even, finely grained skin lit from the photo's
// left and darkening to half as bright at the right-hand brow's tail, dark eyes, and dark brown brows
// along the brow landmarks; `browless` is the same picture without the brows.
struct DrawnFace {
    cv::Mat photo;
    cv::Mat browless;
};

DrawnFace faceLitFromOneSide(const refserver::FaceLandmarks& landmarks, cv::Size size);

// 255 on both eyes, grown by `margin` pixels.
cv::Mat eyesOf(cv::Size size, const refserver::FaceLandmarks& landmarks, int margin);

}  // namespace servertest

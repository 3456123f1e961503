#include "tools/FacePhotos.h"

#include "tools/ServerUnderTest.h"

#include <opencv2/imgproc.hpp>

#include <stdexcept>
#include <vector>

namespace servertest {

const refserver::FaceLandmarker& landmarker() {
    static const refserver::FaceLandmarker loaded = [] {
        auto models = refserver::FaceLandmarker::load("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");
        if (!models) {
            throw std::runtime_error("the face models do not load");
        }
        return std::move(*models);
    }();
    return loaded;
}

const refserver::BrowTemplates& browTemplates() {
    static const refserver::BrowTemplates loaded = [] {
        std::string error;
        auto templates = refserver::BrowTemplates::load(VELORIN_SERVER_TEMPLATES, error);
        if (!templates) {
            throw std::runtime_error(error);
        }
        return std::move(*templates);
    }();
    return loaded;
}

FacePhoto facePhoto(const std::string& fixture) {
    FacePhoto face{decoded(fixtureBytes(fixture)), {}};
    const auto landmarks = landmarker().find(face.photo);
    if (!landmarks) {
        throw std::runtime_error("no face in " + fixture);
    }
    face.landmarks = *landmarks;
    return face;
}

cv::Mat eyesOf(cv::Size size, const refserver::FaceLandmarks& landmarks, int margin) {
    cv::Mat eyes = cv::Mat::zeros(size, CV_8UC1);
    for (const refserver::BrowSide side : {refserver::BrowSide::PhotoLeft, refserver::BrowSide::PhotoRight}) {
        const auto eye = refserver::eyeBelow(landmarks, side);
        cv::fillConvexPoly(eyes, std::vector<cv::Point>(eye.begin(), eye.end()), cv::Scalar(255));
    }
    if (margin > 0) {
        cv::dilate(eyes, eyes, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * margin + 1, 2 * margin + 1)));
    }
    return eyes;
}

}  // namespace servertest

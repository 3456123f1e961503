/*
 * Shared fixtures for the brow tests: the face landmarker and the brow templates, each loaded on
 * first use and kept for the process, face photos with their landmarks, and synthetic faces drawn
 * from landmarks. drawnFace paints grained skin, dark eyes, an optional lit ridge and lid crease,
 * then adds a fringe, hanging hairs and a flat brow band, and lights everything with a shade
 * falling across the face. It returns the same face with and without brows, plus masks of the
 * crease and hairs. levelOffSkin and eyesOf give the measure and the eye mask that tests compare
 * against.
 */
#include "tools/FacePhotos.h"

#include "tools/ServerUnderTest.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace servertest {

namespace {

// Lines along both upper lids, `above` brow lengths higher, from corner to corner.
cv::Mat alongTheLids(cv::Size size, const refserver::FaceLandmarks& landmarks, double above, int thickness) {
    // faceDown points down the face, so its negation scaled by `above` brow lengths lifts each lid
    // line; with above 0.5 and a 100-pixel brow the line moves 50 pixels up.
    const cv::Point2f up = -refserver::faceDown(landmarks) * float(above * refserver::browLength(landmarks));
    cv::Mat lines = cv::Mat::zeros(size, CV_8UC1);
    for (const refserver::BrowSide side : {refserver::BrowSide::PhotoLeft, refserver::BrowSide::PhotoRight}) {
        const auto eye = refserver::eyeBelow(landmarks, side);
        std::vector<cv::Point> lid;
        for (std::size_t i = 0; i < 4; ++i) {
            lid.emplace_back(eye[i] + up);
        }
        cv::polylines(lines, lid, false, cv::Scalar(255), thickness);
    }
    return lines;
}

// Hairs hanging from both brows down to `downTo` brow lengths above the upper lids, a few pixels apart.
cv::Mat hairsHangingOnTheLids(cv::Size size, const refserver::FaceLandmarks& landmarks, double downTo) {
    const double length = refserver::browLength(landmarks);
    const cv::Point2f down = refserver::faceDown(landmarks);
    cv::Mat hairs = cv::Mat::zeros(size, CV_8UC1);
    for (const refserver::BrowSide side : {refserver::BrowSide::PhotoLeft, refserver::BrowSide::PhotoRight}) {
        const auto eye = refserver::eyeBelow(landmarks, side);
        const cv::Point2f from = eye[1] - down * float(downTo * length);
        const cv::Point2f to = eye[2] - down * float(downTo * length);
        // Hairs stand 3 % of a brow length apart but at least 3 pixels, with at least 2 gaps; a
        // 60-pixel span at length 100 gives 20 gaps, and the loop's <= draws 21 hairs.
        const int count = std::max(2, int(cv::norm(to - from) / std::max(3.0, 0.03 * length)));
        for (int i = 0; i <= count; ++i) {
            const cv::Point2f root = from + (to - from) * (float(i) / float(count));
            // Each hair runs 0.3 brow lengths up from its root, which lies downTo brow lengths
            // above the lid, towards the brow.
            cv::line(hairs, root, root - down * float(0.3 * length), cv::Scalar(255), 1);
        }
    }
    return hairs;
}

}  // namespace

const refserver::FaceLandmarker& landmarker() {
    // If the load throws, the static stays uninitialised and the next call tries again, so every
    // test that needs the models fails rather than running without them.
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

DrawnFace drawnFace(const refserver::FaceLandmarks& landmarks, cv::Size size, const FaceDrawing& drawing) {
    cv::Mat skin(size, CV_32FC3, cv::Scalar(150, 170, 215));
    cv::Mat grain(size, CV_32FC1);
    // The fixed seed gives every drawn face the same grain, so results repeat from run to run.
    cv::RNG(7).fill(grain, cv::RNG::NORMAL, 0.0, 1.0);
    if (drawing.grainSize > 0) {
        cv::GaussianBlur(grain, grain, cv::Size(), drawing.grainSize);
    }
    cv::Scalar mean;
    cv::Scalar spread;
    cv::meanStdDev(grain, mean, spread);
    // Blurring lowers the spread, so the grain is rescaled afterwards to have exactly
    // drawing.grain as its standard deviation.
    grain *= drawing.grain / spread[0];
    cv::merge(std::vector<cv::Mat>{grain, grain, grain}, grain);
    skin += grain;
    skin.setTo(cv::Scalar(40, 45, 50), eyesOf(size, landmarks, 0));

    const float from = landmarks[17].x;
    const float to = landmarks[26].x;
    cv::Mat light(size, CV_32FC3);
    for (int x = 0; x < size.width; ++x) {
        // `way` is 0 at landmark 17 and 1 at landmark 26; the light stays 1 up to shadeFrom and
        // then falls to 1 - shadeAcross. With shadeFrom 0.5 and shadeAcross 0.4, way 0.75 gives
        // share 0.5 and light 0.8.
        const float way = (float(x) - from) / (to - from);
        const float falling = 1.0f - float(drawing.shadeFrom);
        const float share = std::clamp((way - float(drawing.shadeFrom)) / falling, 0.0f, 1.0f);
        light.col(x).setTo(cv::Scalar::all(1.0 - drawing.shadeAcross * share));
    }
    const cv::Rect whole(cv::Point(0, 0), size);
    const double browThickness = 0.14;
    if (drawing.ridgeLight > 0) {
        const double ridgeReach = 0.1;
        const cv::Mat ridge = refserver::browLineBand(whole, landmarks, 0.06, browThickness + 2 * ridgeReach);
        // The ridge is a band thicker than the brow's by twice the reach, brightened by ridgeLight
        // everywhere but over the eyes.
        cv::Mat(skin * (1.0 + drawing.ridgeLight)).copyTo(skin, ridge & ~eyesOf(size, landmarks, 0));
    }
    DrawnFace face;
    face.crease = cv::Mat::zeros(size, CV_8UC1);
    if (drawing.creaseAbove > 0) {
        const int thickness = std::max(2, int(std::lround(0.02 * refserver::browLength(landmarks))));
        face.crease = alongTheLids(size, landmarks, drawing.creaseAbove, thickness);
        // The crease is darkened in the skin itself, so it shows in both the browless and the
        // browed photo.
        cv::Mat(skin * 0.6).copyTo(skin, face.crease);
    }
    // browless is taken before the fringe, hairs and brow are added, so it holds the skin with its
    // ridge and crease only.
    cv::Mat(skin.mul(light)).convertTo(face.browless, CV_8UC3);
    cv::Mat browed = skin.clone();
    if (drawing.fringeReach > 0) {
        const cv::Mat fringe = refserver::browLineBand(whole, landmarks, 0.06, browThickness + 2 * drawing.fringeReach);
        cv::Mat(skin * 0.9).copyTo(browed, fringe);
    }
    const cv::Mat brow = refserver::browLineBand(whole, landmarks, 0.06, browThickness);
    face.hairsOnLids = cv::Mat::zeros(size, CV_8UC1);
    if (drawing.hairsDownTo > 0) {
        face.hairsOnLids = hairsHangingOnTheLids(size, landmarks, drawing.hairsDownTo) & ~brow;
    }
    // Crease pixels covered by the brow or the hairs are dropped, so the mask keeps only the
    // crease left visible in the photo.
    face.crease &= ~(brow | face.hairsOnLids);
    // Brow and hairs get a flat colour before lighting, so they take the skin's shade like real
    // hair.
    browed.setTo(cv::Scalar(35, 50, 70), brow | face.hairsOnLids);
    cv::Mat(browed.mul(light)).convertTo(face.photo, CV_8UC3);
    return face;
}

// Returns how far the mean grey of `filled` under `where` strays from the browless skin's,
// relative to the skin; skin at 200 and filled at 190 gives 0.05.
double levelOffSkin(const cv::Mat& filled, const DrawnFace& face, const cv::Mat& where) {
    cv::Mat filledGray;
    cv::Mat skinGray;
    cv::cvtColor(filled, filledGray, cv::COLOR_BGR2GRAY);
    cv::cvtColor(face.browless, skinGray, cv::COLOR_BGR2GRAY);
    const double skinLevel = cv::mean(skinGray, where)[0];
    return std::abs(cv::mean(filledGray, where)[0] - skinLevel) / skinLevel;
}

// Each eye is the filled polygon of its eyeBelow points; a positive margin grows it by an ellipse
// 2 * margin + 1 wide.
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

/*
 * Builds the face tests' pictures from one fixture portrait. The portrait is read from a fixture
 * folder, which the VELORIN_TEST_FIXTURES environment variable can override. The other helpers
 * place, scale or duplicate RGBA matrices, or wrap them into UIImages at scale 1.
 */
#include "FaceImages.h"

#include <cstdlib>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace faceimages {

namespace {

std::string fixturePath(const std::string& name) {
    const char* folder = std::getenv("VELORIN_TEST_FIXTURES");
    // Without the variable, the folder is found relative to the VELORIN_SOURCE_RESOURCES macro set
    // at compile time.
    return (folder != nullptr ? std::string(folder) : std::string(VELORIN_SOURCE_RESOURCES "/../tests/fixtures")) +
           "/" + name;
}

}  // namespace

cv::Mat astronautRGBA() {
    // The static is filled on the first call only. Later calls return a matrix header that shares
    // the same pixels, so a caller who writes into the result changes what every later call
    // returns.
    static const cv::Mat astronaut = [] {
        const cv::Mat bgr = cv::imread(fixturePath("astronaut.png"), cv::IMREAD_COLOR);
        if (bgr.empty()) {
            // Throwing leaves the static uninitialised, so the next call tries to read the file
            // again.
            throw std::runtime_error("the astronaut fixture is missing");
        }
        cv::Mat rgba;
        // imread gives BGR, and UIImage stores RGBA.
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        return rgba;
    }();
    return astronaut;
}

cv::Mat onCanvas(const cv::Mat& rgba, cv::Size canvas, cv::Point corner) {
    cv::Mat result(canvas, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    // The rectangle given by corner and picture size must lie inside the canvas, or OpenCV raises
    // an error.
    rgba.copyTo(result(cv::Rect(corner, rgba.size())));
    return result;
}

cv::Mat scaled(const cv::Mat& rgba, double factor) {
    cv::Mat result;
    // INTER_AREA averages source pixels when shrinking; INTER_LINEAR interpolates when enlarging.
    cv::resize(rgba, result, cv::Size(), factor, factor, factor < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return result;
}

cv::Mat sideBySide(const cv::Mat& rgba) {
    cv::Mat result;
    cv::hconcat(rgba, rgba, result);
    return result;
}

cv::Mat withOpaqueAlpha(const cv::Mat& rgb) {
    cv::Mat rgba;
    // RGB2RGBA adds an alpha of 255 to each pixel.
    cv::cvtColor(rgb, rgba, cv::COLOR_RGB2RGBA);
    return rgba;
}

platform::UIImagePtr imageOf(const cv::Mat& rgba, platform::UIImageOrientation orientation) {
    return platform::UIImage::imageWithPixels(rgba, 1, orientation);
}

}  // namespace faceimages

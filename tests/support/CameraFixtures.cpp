/*
 * Provides camera-test fixtures: coloured test pictures, and guards that install picture cameras
 * or a face finder on the platform and reset them on destruction. It also holds a scripted face
 * finder whose find can be held from another thread until released.
 */
#include "support/CameraFixtures.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/runtime/RunLoop.h"

namespace camerafixtures {

cv::Mat quarters(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    // For odd sizes the right and bottom quarters take the extra pixel: width 5 gives left
    // quarters 2 wide and right ones 3.
    const int midX = width / 2;
    const int midY = height / 2;
    // Scalars are in BGR order, so this is blue at the top left, then green, red and white.
    picture(cv::Rect(0, 0, midX, midY)).setTo(cv::Scalar(255, 0, 0));
    picture(cv::Rect(midX, 0, width - midX, midY)).setTo(cv::Scalar(0, 255, 0));
    picture(cv::Rect(midX, midY, width - midX, height - midY)).setTo(cv::Scalar(0, 0, 255));
    picture(cv::Rect(0, midY, midX, height - midY)).setTo(cv::Scalar(255, 255, 255));
    return picture;
}

std::string writePicture(const std::string& path, const cv::Mat& bgr) {
    cv::imwrite(path, bgr);
    return path;
}

PictureCamerasInUse::PictureCamerasInUse(std::vector<platform::PictureCamera> cameras) {
    platform::AVCaptureDevice::usePictureCameras(std::move(cameras));
}

PictureCamerasInUse::~PictureCamerasInUse() { platform::AVCaptureDevice::usePictureCameras({}); }

std::optional<std::vector<platform::FoundFace>> ScriptedFaceFinder::find(const cv::Mat& grey) {
    std::unique_lock lock(mutex_);
    ++seen_;
    lastSize_ = grey.size();
    // seen_ and the size are recorded before waiting, so a held picture is already counted; the
    // wait releases the mutex, so hold, release and answer can run meanwhile.
    released_.wait(lock, [this] { return !held_; });
    return faces_;
}

void ScriptedFaceFinder::answer(std::vector<platform::FoundFace> faces) {
    const std::lock_guard lock(mutex_);
    faces_ = std::move(faces);
}

void ScriptedFaceFinder::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void ScriptedFaceFinder::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

int ScriptedFaceFinder::picturesSeen() const {
    const std::lock_guard lock(mutex_);
    return seen_;
}

cv::Size ScriptedFaceFinder::lastPictureSize() const {
    const std::lock_guard lock(mutex_);
    return lastSize_;
}

FaceFinderInstalled::FaceFinderInstalled(std::shared_ptr<platform::FaceFinder> finder) {
    platform::FaceFinder::install(std::move(finder));
}

FaceFinderInstalled::~FaceFinderInstalled() { platform::FaceFinder::install(nullptr); }

// Gives up after ten seconds and answers whatever the run loop reports.
bool waitFor(const std::function<bool()>& condition) { return platform::RunLoop::main().runUntil(condition, 10.0); }

}  // namespace camerafixtures

#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/FaceFinder.h"

namespace camerafixtures {

// A BGR picture: four coloured quarters (blue, green, red, white from the top left, clockwise), so
// that crops and mirroring show.
cv::Mat quarters(int width, int height);

// Writes a picture as PNG; answers the path.
std::string writePicture(const std::string& path, const cv::Mat& bgr);

// The machine's cameras are these picture cameras while it lives.
class PictureCamerasInUse {
public:
    explicit PictureCamerasInUse(std::vector<platform::PictureCamera> cameras);
    ~PictureCamerasInUse();
};

// A face finder that answers the faces it is told to, counting the pictures it is given; while
// held, it keeps the picture it looks at until released.
class ScriptedFaceFinder : public platform::FaceFinder {
public:
    int workingWidth() const override { return 100; }
    std::optional<std::vector<platform::FoundFace>> find(const cv::Mat& grey) override;

    void answer(std::vector<platform::FoundFace> faces);
    void hold();
    void release();
    int picturesSeen() const;
    cv::Size lastPictureSize() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<platform::FoundFace> faces_;
    bool held_ = false;
    int seen_ = 0;
    cv::Size lastSize_;
};

// Installs a finder for as long as it lives.
class FaceFinderInstalled {
public:
    explicit FaceFinderInstalled(std::shared_ptr<platform::FaceFinder> finder);
    ~FaceFinderInstalled();
};

// Runs the main run loop until the condition holds, for at most ten seconds of real time.
bool waitFor(const std::function<bool()>& condition);

}  // namespace camerafixtures

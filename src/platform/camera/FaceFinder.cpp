#include "platform/camera/FaceFinder.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

#include "modules/FaceLandmarkerModule.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/LoadableModule.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

constexpr const char* kLandmarkModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

double fullTurn(double angle) { return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0); }

cv::Point2d meanOf(const std::vector<cv::Point2d>& points, std::size_t first, std::size_t last) {
    cv::Point2d sum;
    for (std::size_t i = first; i <= last; ++i) {
        sum += points[i];
    }
    return sum / static_cast<double>(last - first + 1);
}

// dlib's detector without upsampling finds faces from about 80 pixels up: at this width that is a
// face 45% as wide as the picture, which is all the pose guidance needs, since a face narrower than
// half the screen is too small for it whether found or not.
constexpr int kDlibWorkingWidth = 180;

// The module and its models load on the global queue, which may still run when the process ends:
// the loading task shares them rather than pointing at the finder.
struct LoadedLandmarker {
    std::mutex mutex;  // the detector keeps scratch buffers between calls
    std::atomic<bool> ready{false};
    std::unique_ptr<FaceLandmarker> landmarker;

    void load() {
        static LoadableModule dlibModule(VELORIN_FACE_LANDMARKER_MODULE,
                                         "find face landmarks in the camera's pictures");
        auto* const loadLandmarker =
            dlibModule.function<decltype(velorinLoadFaceLandmarker)>("velorinLoadFaceLandmarker");
        if (loadLandmarker == nullptr) {
            return;
        }
        const std::lock_guard lock(mutex);
        std::string error;
        landmarker.reset(loadLandmarker(kLandmarkModel, &error));
        if (!landmarker) {
            systemLog(error);
            return;
        }
        ready = true;
    }
};

class DlibFaceFinder : public FaceFinder {
public:
    DlibFaceFinder() {
        DispatchQueue::global().async([loaded = loaded_] { loaded->load(); });
    }

    int workingWidth() const override { return kDlibWorkingWidth; }

    std::optional<std::vector<FoundFace>> find(const cv::Mat& grey) override {
        if (!loaded_->ready.load()) {
            return std::nullopt;
        }
        const std::lock_guard lock(loaded_->mutex);
        std::vector<FoundFace> faces;
        for (const LandmarkedFace& face : loaded_->landmarker->find(grey)) {
            faces.push_back(poseFromLandmarks(face.box, face.landmarks));
        }
        return faces;
    }

private:
    std::shared_ptr<LoadedLandmarker> loaded_ = std::make_shared<LoadedLandmarker>();
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<FaceFinder> finder;
};

Installed& installed() {
    static Installed shared;
    return shared;
}

}  // namespace

std::shared_ptr<FaceFinder> FaceFinder::shared() {
    const std::lock_guard lock(installed().mutex);
    if (installed().finder) {
        return installed().finder;
    }
    static const std::shared_ptr<FaceFinder> dlibFinder =
        fileExists(kLandmarkModel) ? std::make_shared<DlibFaceFinder>() : nullptr;
    return dlibFinder;
}

void FaceFinder::install(std::shared_ptr<FaceFinder> finder) {
    const std::lock_guard lock(installed().mutex);
    installed().finder = std::move(finder);
}

FoundFace poseFromLandmarks(const cv::Rect2d& box, const std::vector<cv::Point2d>& landmarks) {
    FoundFace face{box};
    if (landmarks.size() != 68) {
        return face;
    }
    const cv::Point2d leftEye = meanOf(landmarks, 36, 41);
    const cv::Point2d rightEye = meanOf(landmarks, 42, 47);
    const cv::Point2d across = rightEye - leftEye;
    face.rollAngle = fullTurn(270.0 - degrees(std::atan2(across.y, across.x)));

    // Along the eye line, so that a tilt does not pass for a turn. The nose tip sits about half
    // the jaw's width in front of the jaw's sides, so its offset from the middle grows with tan(yaw).
    const double length = std::hypot(across.x, across.y);
    if (length > 0) {
        const cv::Point2d unit = across / length;
        const double left = landmarks[0].dot(unit);
        const double right = landmarks[16].dot(unit);
        const double nose = landmarks[30].dot(unit);
        if (right - left > 0) {
            const double offset = (nose - left) / (right - left) - 0.5;
            face.yawAngle = fullTurn(degrees(std::atan(2.0 * offset)));
        }
    }
    return face;
}

}  // namespace platform

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace platform {

// A face found in a picture: its box in the picture's pixels and how the head is held, in
// degrees: roll 270 for a level face (more when the head leans to the picture's left), yaw 0 for
// a face looking at the camera (0 to 90 turned to the picture's right, 270 to 360 to its left).
struct FoundFace {
    cv::Rect2d box;
    double rollAngle = 270;
    double yawAngle = 0;
};

// Finds faces in the camera's pictures for its face metadata. Thread-safe.
class FaceFinder {
public:
    virtual ~FaceFinder() = default;

    // The width of the grey pictures the finder is given.
    virtual int workingWidth() const = 0;
    // The faces of an 8-bit grey picture; nothing while the finder is not ready.
    virtual std::optional<std::vector<FoundFace>> find(const cv::Mat& grey) = 0;

    // The installed finder, else the one on dlib's face detector and 68-point landmarks, whose
    // module and models start loading in the background at the first call (until they have, and for
    // good when they cannot, it finds nothing); none when the landmark model is not installed.
    static std::shared_ptr<FaceFinder> shared();
    // A null finder puts back the dlib one.
    static void install(std::shared_ptr<FaceFinder> finder);
};

// The pose of a face from its 68 landmarks (dlib's numbering, in picture pixels): roll from the line
// through the eye centres, yaw from where the nose tip lies between the two sides of the jaw.
FoundFace poseFromLandmarks(const cv::Rect2d& box, const std::vector<cv::Point2d>& landmarks);

}  // namespace platform

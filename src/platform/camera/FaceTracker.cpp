/*
 * Matches each picture's faces against the boxes of the previous picture, greedily and in the
 * order the faces are given. It turns each face into face metadata with bounds normalized to the
 * capture device's space.
 */
#include "platform/camera/FaceTracker.h"

namespace platform {

namespace {

// Overlap over union above which two boxes of successive pictures are the same face.
constexpr double kSameFace = 0.3;

double overlap(const cv::Rect2d& a, const cv::Rect2d& b) {
    const double shared = (a & b).area();
    const double either = a.area() + b.area() - shared;
    // Two empty boxes give 0 rather than a division by zero.
    return either > 0 ? shared / either : 0;
}

}  // namespace

std::vector<AVMetadataObject> FaceTracker::track(const std::vector<FoundFace>& faces, cv::Size picture) {
    // Each previous box can be claimed by one face only; claimed boxes leave this list, so two
    // faces never share an id.
    std::vector<Tracked> unclaimed = std::move(last_);
    last_.clear();
    std::vector<AVMetadataObject> objects;
    for (const FoundFace& face : faces) {
        auto best = unclaimed.end();
        // Starting at the threshold means only an overlap strictly above 0.3 matches.
        double bestOverlap = kSameFace;
        for (auto it = unclaimed.begin(); it != unclaimed.end(); ++it) {
            if (const double shared = overlap(it->box, face.box); shared > bestOverlap) {
                best = it;
                bestOverlap = shared;
            }
        }
        std::int64_t id;
        if (best != unclaimed.end()) {
            id = best->id;
            unclaimed.erase(best);
        } else {
            id = nextId_++;
        }
        last_.push_back({id, face.box});

        // The device's x runs down the portrait picture and its y across it.
        const double width = picture.width;
        const double height = picture.height;
        AVMetadataObject object;
        // Example: a box at x 48, y 64 of size 96×192 in a 480×640 picture becomes origin (64/640,
        // 48/480) = (0.1, 0.1) and size (192/640, 96/480) = (0.3, 0.2).
        object.bounds = Rect(face.box.y / height, face.box.x / width, face.box.height / height, face.box.width / width);
        object.faceID = id;
        object.hasRollAngle = true;
        object.rollAngle = face.rollAngle;
        object.hasYawAngle = true;
        object.yawAngle = face.yawAngle;
        objects.push_back(object);
    }
    return objects;
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/types.hpp>

#include "platform/camera/AVMetadataObject.h"
#include "platform/camera/FaceFinder.h"

namespace platform {

// Gives the faces of successive pictures ids that follow each face: a face that overlaps one of
// the last picture enough keeps its id, any other gets the next one (the first is 1).
class FaceTracker {
public:
    // Face metadata of one picture of the given size, in the capture device's space.
    std::vector<AVMetadataObject> track(const std::vector<FoundFace>& faces, cv::Size picture);

private:
    struct Tracked {
        std::int64_t id;
        cv::Rect2d box;
    };
    std::vector<Tracked> last_;
    std::int64_t nextId_ = 1;
};

}  // namespace platform

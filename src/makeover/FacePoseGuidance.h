#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/camera/AVMetadataObject.h"
#include "platform/geometry/Geometry.h"

namespace velorin {

// What one delivery of face metadata says about its largest face; zeros when it held none.
struct FaceBoundsInfo {
    std::int32_t faceCount = 0;
    std::int32_t largestFaceID = 0;
    platform::Rect largestFaceBounds;
    float rollAngle = 0;
    float yawAngle = 0;

    friend bool operator==(const FaceBoundsInfo&, const FaceBoundsInfo&) = default;
};

// The largest face of a delivery (the first of equal ones; one of area 0 never counts).
FaceBoundsInfo faceBoundsInfoOf(const std::vector<platform::AVMetadataObject>& objects);

// Which face-frame overlay shows: an index into faceStatusImg.
enum class FaceFrameStatus : std::int64_t { Frame0, Frame1, Big, Small, HeadLeft, HeadRight, FaceLeft, FaceRight };

inline const std::array<std::string, 8> faceStatusImg{
    "faceFrame_0",      "faceFrame_1",         "faceFrame_big",      "faceFrame_small",
    "faceFrame_headLeft", "faceFrame_headRight", "faceFrame_faceLeft", "faceFrame_faceRight"};

const std::string& faceStatusImageName(FaceFrameStatus status);

// The overlay one record asks for: its image and its frame in the camera screen's view.
struct FaceOverlayUpdate {
    FaceFrameStatus status = FaceFrameStatus::Frame0;
    platform::Rect frame;

    friend bool operator==(const FaceOverlayUpdate&, const FaceOverlayUpdate&) = default;
};

// The guidance state of one camera screen, for the screen's whole life. A new face id switches
// between the two good-pose frames, so the user sees that the camera has found a new face.
struct FacePoseGuidance {
    std::int64_t faceStatusFlag = static_cast<std::int64_t>(FaceFrameStatus::Frame0);
    std::int64_t faceID = 1;
    bool faceIDflag = false;

    // Takes one record: `view` is the camera screen's view size (W × H), `screenWidth` the main
    // screen's width (S).
    FaceOverlayUpdate update(const FaceBoundsInfo& info, platform::Size view, double screenWidth);
};

// The system-log line of a record.
std::string faceBoundsLogLine(const FaceBoundsInfo& info);

}  // namespace velorin

/*
 * Turns each delivery of camera face metadata into the overlay the camera screen shows.
 * faceBoundsInfoOf reduces a delivery to its largest face; FacePoseGuidance::update maps that
 * face's bounds into view coordinates and picks a status from its width and angles;
 * faceStatusImageName names the image for that status. update keeps the last face id and a flag
 * that flips on each new id, so records must reach one guidance object in delivery order.
 * faceBoundsLogLine formats the same record for the system log.
 */
#include "makeover/FacePoseGuidance.h"

#include <cstdio>

namespace velorin {

// bestArea starts at 0 and the test is strict. So a zero-area face is never chosen, and a later
// face of equal area never replaces an earlier one. With no positive-area face, the info keeps its
// zero defaults apart from faceCount.
FaceBoundsInfo faceBoundsInfoOf(const std::vector<platform::AVMetadataObject>& objects) {
    double bestArea = 0;
    const platform::AVMetadataObject* chosen = nullptr;
    for (const platform::AVMetadataObject& object : objects) {
        const double area = object.bounds.size.width * object.bounds.size.height;
        if (bestArea < area) {
            chosen = &object;
            bestArea = area;
        }
    }
    FaceBoundsInfo info;
    // Counts every object delivered, including any that could not be chosen.
    info.faceCount = static_cast<std::int32_t>(objects.size());
    if (chosen != nullptr) {
        info.largestFaceID = static_cast<std::int32_t>(chosen->faceID);
        info.largestFaceBounds = chosen->bounds;
        // An angle the metadata does not carry reads as 0.
        info.rollAngle = chosen->hasRollAngle ? static_cast<float>(chosen->rollAngle) : 0.0F;
        info.yawAngle = chosen->hasYawAngle ? static_cast<float>(chosen->yawAngle) : 0.0F;
    }
    return info;
}

const std::string& faceStatusImageName(FaceFrameStatus status) {
    // The enum's values are the table's indices; at throws std::out_of_range for a value outside
    // the eight.
    return faceStatusImg.at(static_cast<std::size_t>(status));
}

namespace {

// The overlay frame; the normalised axes cross the view's, as the capture device's space lies
// across the portrait picture.
platform::Rect overlayFrame(const platform::Rect& bounds, platform::Size view) {
    // Origin axes are crossed and each side is scaled by the other view side. For example, origin
    // (0.2, 0.3), size (0.4, 0.5) and view 320 × 480 give x 96, y 96, width 192, height 160.
    return {bounds.origin.y * view.width, bounds.origin.x * view.height, bounds.size.width * view.height,
            bounds.size.height * view.width};
}

// Size is judged before roll, and roll before yaw. With S = 320, a width over 256 is Big and one
// under 160 is Small. A face carrying no roll angle has roll 0, so it reads HeadRight once its
// size passes.
FaceFrameStatus statusOf(double width, double roll, float yaw, bool faceIDflag, double screenWidth) {
    if (width > 0.8 * screenWidth) {
        return FaceFrameStatus::Big;
    }
    if (width < 0.5 * screenWidth) {
        return FaceFrameStatus::Small;
    }
    if (roll - 270.0 > 10.0) {
        return FaceFrameStatus::HeadLeft;
    }
    if (roll - 270.0 < -10.0) {
        return FaceFrameStatus::HeadRight;
    }
    // Yaw strictly between 180 and 350 is FaceLeft and strictly between 10 and 180 is FaceRight.
    // Exactly 180, up to 10, or 350 and above passes.
    if (yaw > 180.0F && yaw < 350.0F) {
        return FaceFrameStatus::FaceLeft;
    }
    if (yaw > 10.0F && yaw < 180.0F) {
        return FaceFrameStatus::FaceRight;
    }
    // Only a face whose size and angles all pass gets a good-pose frame, and which of the two
    // alternates with each new face id.
    return faceIDflag ? FaceFrameStatus::Frame0 : FaceFrameStatus::Frame1;
}

}  // namespace

FaceOverlayUpdate FacePoseGuidance::update(const FaceBoundsInfo& info, platform::Size view, double screenWidth) {
    const std::int64_t id = info.largestFaceID;
    const platform::Rect frame = overlayFrame(info.largestFaceBounds, view);
    // Id 0, which an empty delivery gives, leaves the id and flag alone, as does a repeated id.
    // faceID starts at 1, so a first face with id 1 does not flip the flag.
    if (id != 0 && id != faceID) {
        faceID = id;
        faceIDflag = !faceIDflag;
    }
    const FaceFrameStatus status =
        statusOf(frame.size.width, static_cast<double>(info.rollAngle), info.yawAngle, faceIDflag, screenWidth);
    // Keeps the last status as its enum integer.
    faceStatusFlag = static_cast<std::int64_t>(status);
    return {status, frame};
}

std::string faceBoundsLogLine(const FaceBoundsInfo& info) {
    char line[160];
    // The casts to long match %ld. snprintf truncates a line longer than the buffer rather than
    // overrunning it.
    std::snprintf(line, sizeof line, "faceCount:%ld--largestFaceID:%ld--rollAngle:%f--yawAngle:%f",
                  static_cast<long>(info.faceCount), static_cast<long>(info.largestFaceID),
                  static_cast<double>(info.rollAngle), static_cast<double>(info.yawAngle));
    return line;
}

}  // namespace velorin

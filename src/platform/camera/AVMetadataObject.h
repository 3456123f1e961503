#pragma once

#include <cstdint>
#include <string>

#include "platform/geometry/Geometry.h"

namespace platform {

// The metadata object types the camera delivers.
inline constexpr const char* AVMetadataObjectTypeFace = "face";
inline constexpr const char* AVMetadataObjectTypeQRCode = "org.iso.QRCode";

// One thing the camera found in a video frame.
//
// A face, with the id that follows it from frame to frame. Bounds are in the capture device's
// normalised coordinate space: fractions of the picture the camera outputs, turned to the sensor's
// landscape orientation, so that x runs down the portrait picture and y across it (width along x,
// height along y). Angles are in degrees from 0 to 360: a level face reads roll 270; a face looking
// straight at the camera reads yaw 0, turned towards the picture's right yaw 0 to 90, towards its
// left 270 to 360.
//
// A QR code, with its text as UTF-8 in `stringValue`; bounds are fractions of the picture as the
// camera delivers it, unmirrored.
struct AVMetadataObject {
    std::string type = AVMetadataObjectTypeFace;
    Rect bounds;
    std::int64_t faceID = 0;
    bool hasRollAngle = false;
    double rollAngle = 0;
    bool hasYawAngle = false;
    double yawAngle = 0;
    std::string stringValue;

    friend bool operator==(const AVMetadataObject&, const AVMetadataObject&) = default;
};

}  // namespace platform

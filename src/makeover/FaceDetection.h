#pragma once

#include <string_view>

#include <opencv2/core/mat.hpp>

#include "platform/image/UIImage.h"
#include "platform/ui/UIView.h"

namespace velorin {

// Decides whether a photo holds a frontal face before it is uploaded, with OpenCV's published Haar
// cascade for frontal faces (see sharedFaceClassifier). A view with no state of its own; the upload
// screen makes one for each check. Checks may run on any thread; they take the shared classifier in
// turns.
class FaceDetection : public platform::UIView {
public:
    std::string_view className() const override { return "FaceDetection"; }

    // The largest face of at least 80 x 80 pixels, cut out of the photo as checked (see
    // CreateIplImageFromUIImage) in RGB; nothing when there is none or no classifier loads.
    platform::UIImagePtr FaceDetect(const platform::UIImage& image);

    // The photo as an 8-bit BGR image of its size in points, truncated: the stored pixels are scaled
    // to that size without applying the orientation flag, and their colours are premultiplied by
    // their alpha as a drawing into a transparent bitmap leaves them. Empty when a side is under one
    // point.
    cv::Mat CreateIplImageFromUIImage(const platform::UIImage& image);

    // A new Up image of scale 1 holding a copy of 8-bit RGB pixels; nothing for any other pixel type.
    platform::UIImagePtr UIImageFromIplImage(const cv::Mat& rgb);
};

}  // namespace velorin

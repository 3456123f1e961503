#pragma once

#include <optional>
#include <string>

#include <opencv2/core/mat.hpp>

namespace platform {

// Where one camera's pictures come from, read on the camera's capture thread. Pictures are 8-bit
// BGR, in the camera's own (landscape for a webcam) orientation.
class VideoFrameSource {
public:
    virtual ~VideoFrameSource() = default;

    // Nothing when the source is ready, else why it cannot deliver.
    virtual std::optional<std::string> open() = 0;
    // Waits for the next picture; nothing once the source has failed.
    virtual std::optional<cv::Mat> read() = 0;
};

}  // namespace platform

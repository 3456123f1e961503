#pragma once

#include <opencv2/videoio.hpp>

#include "platform/camera/VideoFrameSource.h"

namespace platform {

// A webcam through Video4Linux2 (OpenCV's V4L2 back end), asked for the given picture size.
class V4l2FrameSource : public VideoFrameSource {
public:
    V4l2FrameSource(std::string devicePath, cv::Size preferredSize);

    std::optional<std::string> open() override;
    std::optional<cv::Mat> read() override;

private:
    std::string devicePath_;
    cv::Size preferredSize_;
    cv::VideoCapture capture_;
};

}  // namespace platform

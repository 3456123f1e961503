#include "platform/camera/V4l2FrameSource.h"

#include "platform/storage/FileSystem.h"

namespace platform {

V4l2FrameSource::V4l2FrameSource(std::string devicePath, cv::Size preferredSize)
    : devicePath_(std::move(devicePath)), preferredSize_(preferredSize) {}

std::optional<std::string> V4l2FrameSource::open() {
    if (!fileExists(devicePath_)) {
        return devicePath_ + " does not exist";
    }
    try {
        if (!capture_.open(devicePath_, cv::CAP_V4L2)) {
            return devicePath_ + " cannot be opened as a V4L2 camera";
        }
        capture_.set(cv::CAP_PROP_FRAME_WIDTH, preferredSize_.width);
        capture_.set(cv::CAP_PROP_FRAME_HEIGHT, preferredSize_.height);
    } catch (const cv::Exception& error) {
        return devicePath_ + ": " + error.what();
    }
    return std::nullopt;
}

std::optional<cv::Mat> V4l2FrameSource::read() {
    cv::Mat frame;
    try {
        if (!capture_.isOpened() || !capture_.read(frame) || frame.empty() || frame.type() != CV_8UC3) {
            return std::nullopt;
        }
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    return frame;
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera/V4l2Pictures.h"
#include "platform/camera/VideoFrameSource.h"

namespace platform {

// A webcam through Video4Linux2, asked for the given picture size: its YUYV pictures, else its
// Motion-JPEG ones, streamed through buffers shared with the driver.
class V4l2FrameSource : public VideoFrameSource {
public:
    V4l2FrameSource(std::string devicePath, cv::Size preferredSize);
    ~V4l2FrameSource() override;
    V4l2FrameSource(const V4l2FrameSource&) = delete;
    V4l2FrameSource& operator=(const V4l2FrameSource&) = delete;

    std::optional<std::string> open() override;
    std::optional<cv::Mat> read() override;

private:
    struct SharedBuffer {
        void* start = nullptr;
        std::size_t length = 0;
    };

    std::optional<std::string> chooseFormat();
    std::optional<std::string> startStreaming();
    void close();

    std::string devicePath_;
    cv::Size preferredSize_;
    int fd_ = -1;
    V4l2PictureLayout layout_;
    std::vector<SharedBuffer> buffers_;
    bool streaming_ = false;
};

}  // namespace platform

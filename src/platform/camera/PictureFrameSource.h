#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/camera/VideoFrameSource.h"

namespace platform {

// A camera made of pictures: a still image delivered again and again, or the pictures of a folder
// (see isPictureFileName; in the order of their names) played in a loop, at a webcam's pace.
class PictureFrameSource : public VideoFrameSource {
public:
    static constexpr double kFramesPerSecond = 30;
    // The most images of a folder that are played.
    static constexpr std::size_t kMaxFrames = 10'000;

    explicit PictureFrameSource(std::string path);

    std::optional<std::string> open() override;
    std::optional<cv::Mat> read() override;

private:
    std::optional<cv::Mat> decode(const std::string& file) const;

    std::string path_;
    std::vector<std::string> frames_;
    std::size_t next_ = 0;
    // A still image is decoded once.
    cv::Mat still_;
    std::chrono::steady_clock::time_point due_;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <opencv2/core/mat.hpp>

namespace platform {

// How a webcam lays out the pictures it streams.
struct V4l2PictureLayout {
    std::uint32_t pixelFormat = 0;  // V4L2_PIX_FMT_YUYV or V4L2_PIX_FMT_MJPEG
    cv::Size size;
    std::size_t bytesPerLine = 0;  // YUYV rows; at least twice the width
};

// A copy of one streamed picture in 8-bit BGR; nothing for a picture cut short or that does not
// decode, which the camera skips.
std::optional<cv::Mat> bgrPictureOf(const V4l2PictureLayout& layout, std::span<const std::uint8_t> bytes);

}  // namespace platform

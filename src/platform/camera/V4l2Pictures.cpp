/*
 * Turns one streamed buffer into a new 8-bit BGR picture. YUYV is colour-converted straight from
 * the buffer, and Motion-JPEG is decoded to RGBA and then converted. A buffer that is short,
 * cannot be decoded, or has another format gives nothing.
 */
#include "platform/camera/V4l2Pictures.h"

#include <linux/videodev2.h>

#include <opencv2/imgproc.hpp>

#include "platform/image/JpegCodec.h"

namespace platform {

std::optional<cv::Mat> bgrPictureOf(const V4l2PictureLayout& layout, std::span<const std::uint8_t> bytes) {
    cv::Mat bgr;
    if (layout.pixelFormat == V4L2_PIX_FMT_YUYV) {
        // The buffer must hold every padded row. For example, 640x480 with 1280 bytes per line
        // needs 614400 bytes.
        if (layout.size.area() <= 0 || layout.bytesPerLine < static_cast<std::size_t>(layout.size.width) * 2 ||
            bytes.size() < layout.bytesPerLine * static_cast<std::size_t>(layout.size.height)) {
            return std::nullopt;
        }
        // The Mat wraps the buffer without copying and uses bytesPerLine as the row stride. The
        // const_cast only satisfies the Mat constructor, since cvtColor just reads it. The BGR
        // result is new memory, so the buffer can go back to the driver.
        const cv::Mat yuyv(layout.size, CV_8UC2, const_cast<std::uint8_t*>(bytes.data()), layout.bytesPerLine);
        cv::cvtColor(yuyv, bgr, cv::COLOR_YUV2BGR_YUYV);
        return bgr;
    }
    if (layout.pixelFormat == V4L2_PIX_FMT_MJPEG) {
        const cv::Mat rgba = decodeJpegRGBA(bytes);
        if (rgba.empty()) {
            return std::nullopt;
        }
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        return bgr;
    }
    return std::nullopt;
}

}  // namespace platform

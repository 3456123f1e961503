#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace refserver {

// A baseline JPEG with a restart marker after every MCU (the blocks of 16 x 16 pixels that a colour
// JPEG is coded in), so that each MCU's bytes stand alone. A picture that differs from it in a few
// places is then written by encoding only the MCUs around those places and copying the others: the
// file decodes to exactly what a whole encoding of the changed picture decodes to.
class McuJpeg {
public:
    // Encodes a BGR picture at `quality`; absent when the encoder fails.
    static std::optional<McuJpeg> encode(const cv::Mat& bgr, int quality);

    const std::string& bytes() const { return bytes_; }
    cv::Size size() const { return size_; }
    cv::Size mcuSize() const { return mcuSize_; }

    // `area` grown out to whole MCUs, within the picture.
    cv::Rect mcuAligned(cv::Rect area) const;

    // The file with the MCUs of `area` (MCU-aligned, see mcuAligned) taken from `pixels`, its
    // picture of that area (BGR, the area's size). Absent when the area is not aligned or the
    // encoder fails.
    std::optional<std::string> withArea(cv::Rect area, const cv::Mat& pixels) const;

    // The same file with `area` taken from `pixels`, as withArea writes it, ready to be patched again.
    std::optional<McuJpeg> patched(cv::Rect area, const cv::Mat& pixels) const;

    // The memory it keeps beside its own object.
    std::size_t footprint() const;

private:
    static std::optional<McuJpeg> parse(std::string bytes);

    std::string bytes_;
    int quality_ = 0;
    cv::Size size_;
    cv::Size mcuSize_;
    int mcusAcross_ = 0;
    // Where each MCU's bytes start; its restart marker (two bytes) ends it, and the last MCU ends
    // where the end-of-image marker starts, at `scanEnd_`.
    std::vector<std::uint32_t> mcuStarts_;
    std::size_t scanEnd_ = 0;
};

}  // namespace refserver

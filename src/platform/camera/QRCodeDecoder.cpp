#include "platform/camera/QRCodeDecoder.h"

#include <algorithm>
#include <cmath>

#include <ReadBarcode.h>

namespace platform {
namespace {

// The pixels the area covers, made whole outwards and cut to the picture.
cv::Rect pixelsOf(const Rect& area, cv::Size picture) {
    if (!std::isfinite(area.minX()) || !std::isfinite(area.minY()) || !std::isfinite(area.maxX()) ||
        !std::isfinite(area.maxY())) {
        return {};
    }
    const auto clamped = [](double value, int limit) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    const int left = clamped(std::floor(area.minX() * picture.width), picture.width);
    const int top = clamped(std::floor(area.minY() * picture.height), picture.height);
    const int right = clamped(std::ceil(area.maxX() * picture.width), picture.width);
    const int bottom = clamped(std::ceil(area.maxY() * picture.height), picture.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

std::optional<DecodedQRCode> decodeQRCode(const cv::Mat& grey, Rect area) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return std::nullopt;
    }
    const cv::Rect pixels = pixelsOf(area, grey.size());
    if (pixels.empty()) {
        return std::nullopt;
    }
    const cv::Mat part = grey(pixels);
    const ZXing::ImageView view(part.data, part.cols, part.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(part.step[0]));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) {
        return std::nullopt;
    }
    int left = part.cols, top = part.rows, right = 0, bottom = 0;
    for (const ZXing::PointI& corner : result.position()) {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        right = std::max(right, corner.x);
        bottom = std::max(bottom, corner.y);
    }
    const double width = grey.cols;
    const double height = grey.rows;
    return DecodedQRCode{result.text(), Rect((pixels.x + left) / width, (pixels.y + top) / height,
                                             std::max(0, right - left) / width, std::max(0, bottom - top) / height)};
}

}  // namespace platform

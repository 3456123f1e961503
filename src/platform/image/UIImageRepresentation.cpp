#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/ImageOrientation.h"
#include "platform/image/UIImage.h"

namespace platform {
namespace {

int jpegQualityPercent(double quality) {
    const double clamped = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
    return static_cast<int>(std::lround(clamped * 100));
}

// OpenCV's encoders take blue-green-red order.
std::optional<Bytes> encoded(const UIImage& image, const std::string& extension, int colorConversion,
                             const std::vector<int>& parameters) {
    try {
        cv::Mat converted;
        cv::cvtColor(pixelsDrawnUpright(image.pixels(), image.imageOrientation()), converted, colorConversion);
        Bytes bytes;
        if (!cv::imencode(extension, converted, bytes, parameters)) {
            return std::nullopt;
        }
        return bytes;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<Bytes> UIImageJPEGRepresentation(const UIImage& image, double quality) {
    return encoded(image, ".jpg", cv::COLOR_RGBA2BGR, {cv::IMWRITE_JPEG_QUALITY, jpegQualityPercent(quality)});
}

std::optional<Bytes> UIImagePNGRepresentation(const UIImage& image) {
    return encoded(image, ".png", cv::COLOR_RGBA2BGRA, {});
}

}  // namespace platform

#include "platform/image/ImageDecoding.h"

#include <limits>
#include <optional>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/ImageDimensions.h"

namespace platform {
namespace {

bool isJPEG(const Bytes& data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// OpenCV applies the EXIF orientation only when it may convert the pixels, so a JPEG (which has
// no alpha to lose) is read as colour, and everything else unchanged to keep its alpha.
int readFlagsFor(const Bytes& data) {
    return isJPEG(data) ? cv::IMREAD_COLOR : cv::IMREAD_UNCHANGED;
}

cv::Mat toEightBits(const cv::Mat& decoded) {
    switch (decoded.depth()) {
    case CV_8U:
        return decoded;
    case CV_16U: {
        cv::Mat eightBits;
        decoded.convertTo(eightBits, CV_8U, 1.0 / 257);
        return eightBits;
    }
    default:
        return {};
    }
}

std::optional<int> conversionToRGBA(int decodedChannels) {
    switch (decodedChannels) {
    case 1:
        return cv::COLOR_GRAY2RGBA;
    case 3:
        return cv::COLOR_BGR2RGBA;
    case 4:
        return cv::COLOR_BGRA2RGBA;
    default:
        return std::nullopt;
    }
}

// OpenCV decodes to blue-green-red order.
cv::Mat toRGBA(const cv::Mat& decoded) {
    const std::optional<int> conversion = conversionToRGBA(decoded.channels());
    if (decoded.empty() || !conversion) {
        return {};
    }
    cv::Mat rgba;
    cv::cvtColor(decoded, rgba, *conversion);
    return rgba;
}

}  // namespace

cv::Mat decodeRGBA(const Bytes& data) {
    // OpenCV refuses an empty buffer by throwing, and counts bytes in an int.
    if (data.empty() || data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    // The one check of a picture's size, before the decoder allocates its pixels.
    const std::optional<PixelSize> size = declaredImageSize(data);
    if (!size || size->pixels() > kMaxImagePixels) {
        return {};
    }
    try {
        const cv::Mat decoded = cv::imdecode(cv::_InputArray(data.data(), static_cast<int>(data.size())),
                                             readFlagsFor(data));
        if (decoded.empty()) {
            return {};
        }
        return toRGBA(toEightBits(decoded));
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace platform

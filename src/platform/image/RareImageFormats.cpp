#include "platform/image/RareImageFormats.h"

#include <limits>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "platform/runtime/LoadableModule.h"

namespace platform {
namespace {

// cv::imdecode(cv::InputArray, int), by its linker name.
using Imdecode = cv::Mat(const cv::_InputArray&, int);
constexpr const char* kImdecodeSymbol = "_ZN2cv8imdecodeERKNS_11_InputArrayEi";
constexpr int kReadUnchanged = -1;

Imdecode* imdecode() {
    static LoadableModule codecs(VELORIN_OPENCV_IMGCODECS, "read a BMP, TIFF or PNM picture");
    static Imdecode* const loaded = codecs.function<Imdecode>(kImdecodeSymbol);
    return loaded;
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

cv::Mat decodeRareFormatRGBA(std::span<const std::uint8_t> bytes) {
    // OpenCV refuses an empty buffer by throwing, and counts bytes in an int.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    Imdecode* const decode = imdecode();
    if (decode == nullptr) {
        return {};
    }
    try {
        const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<std::uint8_t*>(bytes.data()));
        return toRGBA(toEightBits(decode(encoded, kReadUnchanged)));
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace platform

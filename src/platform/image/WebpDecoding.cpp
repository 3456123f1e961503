#include "platform/image/WebpDecoding.h"

#include <webp/decode.h>

#include "platform/image/ImageDimensions.h"

namespace platform {

cv::Mat decodeWebpRGBA(std::span<const std::uint8_t> webp) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(webp.data(), webp.size(), &features) != VP8_STATUS_OK || features.has_animation ||
        features.width <= 0 || features.height <= 0 ||
        PixelSize{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)}.pixels() >
            kMaxImagePixels) {
        return {};
    }
    cv::Mat pixels(features.height, features.width, CV_8UC4);
    if (WebPDecodeRGBAInto(webp.data(), webp.size(), pixels.data, pixels.total() * pixels.elemSize(),
                           static_cast<int>(pixels.step)) == nullptr) {
        return {};
    }
    return pixels;
}

}  // namespace platform

#include "makeover/UploadJpeg.h"

namespace velorin {

platform::Bytes jpegForUpload(const JpegEncoder& encode, std::int64_t limitKilobytes) {
    const auto encodedAt = [&encode](float quality) { return encode(quality).value_or(platform::Bytes{}); };
    float quality = 1.0F;
    platform::Bytes jpeg = encodedAt(quality);
    const auto tooLarge = [limitKilobytes](const platform::Bytes& bytes) {
        return static_cast<std::uint64_t>(bytes.size() / 1024) > static_cast<std::uint64_t>(limitKilobytes);
    };
    while (tooLarge(jpeg) && quality > 0) {
        quality = static_cast<float>(static_cast<double>(quality) - 0.1);
        jpeg = encodedAt(quality);
    }
    return jpeg;
}

platform::Bytes jpegForUpload(const platform::UIImage& photo, std::int64_t limitKilobytes) {
    return jpegForUpload([&photo](double quality) { return platform::UIImageJPEGRepresentation(photo, quality); },
                         limitKilobytes);
}

}  // namespace velorin

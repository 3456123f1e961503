#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/image/UIImage.h"
#include "platform/values/Value.h"

namespace velorin {

// Encodes the photo at a JPEG quality from 0 to 1; nothing when it cannot be encoded.
using JpegEncoder = std::function<std::optional<platform::Bytes>(double quality)>;

// The photo's JPEG for the upload: encoded at quality 1.0, then, while its size in whole kibibytes
// is above `limitKilobytes`, encoded again at a quality 0.1 lower. The quality is kept in single
// precision, lowered in double precision and stored back, so the tenth re-encoding runs at a value
// just below 0 (the encoder's lowest) and is used even when it is still too large. The size is
// compared as an unsigned number, so a negative limit never causes a re-encoding. A failed encoding
// counts as empty bytes.
platform::Bytes jpegForUpload(const JpegEncoder& encode, std::int64_t limitKilobytes);

// The same with UIImageJPEGRepresentation of `photo`.
platform::Bytes jpegForUpload(const platform::UIImage& photo, std::int64_t limitKilobytes);

}  // namespace velorin

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/image/UIImage.h"
#include "platform/values/Value.h"

namespace velorin {

// Encodes the photo at a JPEG quality from 0 to 1; nothing when it cannot be encoded.
using JpegEncoder = std::function<std::optional<platform::Bytes>(double quality)>;

// Answers true once the upload the JPEG is made for has been given up; called from any thread.
using UploadAbandoned = std::function<bool()>;

// The qualities the upload's loop tries, in its order: 1.0, then each 0.1 lower, kept in single
// precision and lowered in double precision, down to the first at or below 0 (just below 0, the
// encoder's lowest): eleven in all.
std::vector<float> uploadJpegQualities();

// The photo's JPEG for the upload: the encoding at the first of uploadJpegQualities whose size in
// whole kibibytes is not above `limitKilobytes`, or the one at the last quality when none is. The
// size is compared as an unsigned number, so a negative limit never causes a re-encoding. A failed
// encoding counts as empty bytes.
//
// With no helpers the qualities are encoded one after the other on the caller's thread, each only
// when the one before is too large. With helpers, that many threads of their own take the next
// quality beside the caller, so later qualities are encoded while earlier ones are, and a quality
// beyond one that fits is not started; the result is the same bytes. The encoder is then called
// from several threads at once. The call returns once every encoding it started has ended.
//
// Once `abandoned` answers true, asked before each encoding, no further encoding starts (the ones
// under way end) and the result is empty bytes.
platform::Bytes jpegForUpload(const JpegEncoder& encode, std::int64_t limitKilobytes, std::size_t helpers = 0,
                              const UploadAbandoned& abandoned = {});

// As many helpers as the machine has further cores, up to one for each further quality (the global
// queue's few workers would leave most of them idle).
std::size_t uploadJpegHelpers();

// UIImageJPEGRepresentation of `photo` at `quality`.
JpegEncoder jpegEncoderOf(platform::UIImagePtr photo);

// The same with UIImageJPEGRepresentation of `photo` and uploadJpegHelpers.
platform::Bytes jpegForUpload(const platform::UIImage& photo, std::int64_t limitKilobytes);

}  // namespace velorin

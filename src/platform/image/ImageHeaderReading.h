#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

using ByteSpan = std::span<const std::uint8_t>;

inline bool holds(ByteSpan bytes, std::size_t at, std::size_t length) {
    return at <= bytes.size() && length <= bytes.size() - at;
}

inline bool startsWith(ByteSpan bytes, std::string_view magic, std::size_t at = 0) {
    return holds(bytes, at, magic.size()) && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// Numbers of one to four bytes; the caller has checked that the bytes hold them.
inline std::uint32_t bigEndian(ByteSpan bytes, std::size_t at, unsigned size) {
    std::uint32_t value = 0;
    for (unsigned index = 0; index < size; ++index) {
        value = (value << 8) | bytes[at + index];
    }
    return value;
}

inline std::uint32_t littleEndian(ByteSpan bytes, std::size_t at, unsigned size) {
    std::uint32_t value = 0;
    for (unsigned index = size; index-- > 0;) {
        value = (value << 8) | bytes[at + index];
    }
    return value;
}

struct JpegSegment {
    unsigned marker = 0;
    ByteSpan payload;  // after the two length bytes
};

// Hands the marker segments of a JPEG file before its scan data, in order, to `visit` until it
// answers true; stops at anything that is not a well-formed segment.
void forEachJpegHeaderSegment(ByteSpan jpeg, const std::function<bool(const JpegSegment&)>& visit);

// The first frame header (SOF0 to SOF15, less DHT, JPG and DAC) before the scan data: precision,
// height, width and the number of components first.
std::optional<JpegSegment> jpegFrameHeader(ByteSpan jpeg);

// A SHORT or LONG number of the first directory of a TIFF structure ("II*\0" or "MM\0*" first);
// nothing when the tag is missing, of another type or cut short.
std::optional<std::uint32_t> firstTiffDirectoryNumber(ByteSpan tiff, std::uint16_t tag);

}  // namespace platform

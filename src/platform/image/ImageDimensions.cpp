#include "platform/image/ImageDimensions.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

using ByteSpan = std::span<const std::uint8_t>;

bool holds(ByteSpan bytes, std::size_t at, std::size_t length) {
    return at <= bytes.size() && length <= bytes.size() - at;
}

bool startsWith(ByteSpan bytes, std::string_view magic, std::size_t at = 0) {
    return holds(bytes, at, magic.size()) && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

std::uint32_t bigEndian(ByteSpan bytes, std::size_t at, unsigned size) {
    std::uint32_t value = 0;
    for (unsigned index = 0; index < size; ++index) {
        value = (value << 8) | bytes[at + index];
    }
    return value;
}

std::uint32_t littleEndian(ByteSpan bytes, std::size_t at, unsigned size) {
    std::uint32_t value = 0;
    for (unsigned index = size; index-- > 0;) {
        value = (value << 8) | bytes[at + index];
    }
    return value;
}

std::optional<PixelSize> sized(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return PixelSize{width, height};
}

// The first frame header (SOF0 to SOF15, less DHT, JPG and DAC) before the scan data.
std::optional<PixelSize> jpegSize(ByteSpan bytes) {
    std::size_t at = 2;
    while (holds(bytes, at, 4)) {
        if (bytes[at] != 0xFF) {
            return std::nullopt;
        }
        const unsigned marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return std::nullopt;
        }
        const std::size_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2 || !holds(bytes, at + 2, length)) {
            return std::nullopt;
        }
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            return length < 7 ? std::nullopt : sized(bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PixelSize> pngSize(ByteSpan bytes) {
    if (!startsWith(bytes, "IHDR", 12) || !holds(bytes, 16, 8)) {
        return std::nullopt;
    }
    return sized(bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4));
}

// The old OS/2 header keeps 16-bit sizes; the later ones signed 32-bit sizes, a negative height
// meaning rows from the top.
std::optional<PixelSize> bmpSize(ByteSpan bytes) {
    if (!holds(bytes, 14, 4)) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = littleEndian(bytes, 14, 4);
    if (headerSize == 12) {
        return holds(bytes, 18, 4) ? sized(littleEndian(bytes, 18, 2), littleEndian(bytes, 20, 2)) : std::nullopt;
    }
    if (headerSize < 40 || !holds(bytes, 18, 8)) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    if (width <= 0 || height == INT32_MIN) {
        return std::nullopt;
    }
    return sized(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height < 0 ? -height : height));
}

std::optional<PixelSize> webpSize(ByteSpan bytes) {
    if (startsWith(bytes, "VP8 ", 12) && holds(bytes, 26, 4)) {
        return sized(littleEndian(bytes, 26, 2) & 0x3FFF, littleEndian(bytes, 28, 2) & 0x3FFF);
    }
    if (startsWith(bytes, "VP8L", 12) && holds(bytes, 21, 4) && bytes[20] == 0x2F) {
        const std::uint32_t bits = littleEndian(bytes, 21, 4);
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (startsWith(bytes, "VP8X", 12) && holds(bytes, 24, 6)) {
        return sized(littleEndian(bytes, 24, 3) + 1, littleEndian(bytes, 27, 3) + 1);
    }
    return std::nullopt;
}

// ImageWidth (256) and ImageLength (257) of the first directory, as SHORT or LONG.
std::optional<PixelSize> tiffSize(ByteSpan bytes) {
    const bool little = bytes[0] == 'I';
    const auto number = [&](std::size_t at, unsigned size) {
        return little ? littleEndian(bytes, at, size) : bigEndian(bytes, at, size);
    };
    if (!holds(bytes, 4, 4)) {
        return std::nullopt;
    }
    const std::size_t directory = number(4, 4);
    if (!holds(bytes, directory, 2)) {
        return std::nullopt;
    }
    const std::size_t entries = number(directory, 2);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (std::size_t index = 0; index < entries; ++index) {
        const std::size_t entry = directory + 2 + index * 12;
        if (!holds(bytes, entry, 12)) {
            return std::nullopt;
        }
        const std::uint32_t tag = number(entry, 2);
        const std::uint32_t type = number(entry + 2, 2);
        if (tag != 256 && tag != 257) {
            continue;
        }
        constexpr std::uint32_t shortType = 3, longType = 4;
        if (type != shortType && type != longType) {
            return std::nullopt;
        }
        const std::uint32_t value = type == shortType ? number(entry + 8, 2) : number(entry + 8, 4);
        (tag == 256 ? width : height) = value;
    }
    return sized(width, height);
}

// "P1" to "P6", then the width and the height in decimal, with white space and comments between.
std::optional<PixelSize> pnmSize(ByteSpan bytes) {
    std::size_t at = 2;
    const auto nextNumber = [&]() -> std::optional<std::uint32_t> {
        while (at < bytes.size()) {
            const std::uint8_t c = bytes[at];
            if (c == '#') {
                while (at < bytes.size() && bytes[at] != '\n') {
                    ++at;
                }
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
                ++at;
            } else {
                break;
            }
        }
        std::uint64_t value = 0;
        const std::size_t start = at;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && value <= UINT32_MAX) {
            value = value * 10 + (bytes[at++] - '0');
        }
        if (at == start || value > UINT32_MAX) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    };
    const auto width = nextNumber();
    const auto height = width ? nextNumber() : std::nullopt;
    return height ? sized(*width, *height) : std::nullopt;
}

}  // namespace

std::optional<PixelSize> declaredImageSize(ByteSpan bytes) {
    if (startsWith(bytes, "\xFF\xD8")) {
        return jpegSize(bytes);
    }
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return pngSize(bytes);
    }
    if (startsWith(bytes, "BM")) {
        return bmpSize(bytes);
    }
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) {
        return webpSize(bytes);
    }
    if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4))) {
        return tiffSize(bytes);
    }
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') {
        return pnmSize(bytes);
    }
    return std::nullopt;
}

}  // namespace platform

/*
 * Names an image format by its leading bytes and reads the width and height its header declares,
 * by fixed offsets or a short parse, without touching pixel data. Each reader checks with holds
 * that the bytes it reads are there. Every size goes through sized, so a zero side also gives
 * nothing.
 */
#include "platform/image/ImageDimensions.h"

#include <string_view>

#include "platform/image/ImageHeaderReading.h"

namespace platform {
namespace {

std::optional<PixelSize> sized(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return PixelSize{width, height};
}

std::optional<PixelSize> jpegSize(ByteSpan bytes) {
    const std::optional<JpegSegment> frame = jpegFrameHeader(bytes);
    if (!frame || frame->payload.size() < 5) {
        return std::nullopt;
    }
    // The frame payload starts with the precision byte, then the height at offsets 1 and 2 and the
    // width at 3 and 4, both big-endian, which is why five bytes are needed.
    return sized(bigEndian(frame->payload, 3, 2), bigEndian(frame->payload, 1, 2));
}

std::optional<PixelSize> pngSize(ByteSpan bytes) {
    // After the 8-byte signature come the chunk's length and type, so IHDR's type sits at 12 and
    // its width and height at 16 and 20.
    if (!startsWith(bytes, "IHDR", 12) || !holds(bytes, 16, 8)) {
        return std::nullopt;
    }
    return sized(bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4));
}

// The logical screen that every picture of the file is drawn on.
std::optional<PixelSize> gifSize(ByteSpan bytes) {
    return holds(bytes, 6, 4) ? sized(littleEndian(bytes, 6, 2), littleEndian(bytes, 8, 2)) : std::nullopt;
}

// The old OS/2 header keeps 16-bit sizes; the later ones signed 32-bit sizes, a negative height
// meaning rows from the top.
std::optional<PixelSize> bmpSize(ByteSpan bytes) {
    if (!holds(bytes, 14, 4)) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = littleEndian(bytes, 14, 4);
    // The header size at offset 14 tells the layouts apart: 12 reads two 16-bit sizes, 40 or more
    // reads two 32-bit ones, and anything between is refused.
    if (headerSize == 12) {
        return holds(bytes, 18, 4) ? sized(littleEndian(bytes, 18, 2), littleEndian(bytes, 20, 2)) : std::nullopt;
    }
    if (headerSize < 40 || !holds(bytes, 18, 8)) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    // INT32_MIN is refused because negating it overflows; a height of -480 becomes 480.
    if (width <= 0 || height == INT32_MIN) {
        return std::nullopt;
    }
    return sized(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height < 0 ? -height : height));
}

std::optional<PixelSize> webpSize(ByteSpan bytes) {
    if (startsWith(bytes, "VP8 ", 12) && holds(bytes, 26, 4)) {
        // Only the low 14 bits of each 16-bit field are the size.
        return sized(littleEndian(bytes, 26, 2) & 0x3FFF, littleEndian(bytes, 28, 2) & 0x3FFF);
    }
    if (startsWith(bytes, "VP8L", 12) && holds(bytes, 21, 4) && bytes[20] == 0x2F) {
        const std::uint32_t bits = littleEndian(bytes, 21, 4);
        // The 32 bits after that byte hold the width minus one in bits 0 to 13 and the height
        // minus one in bits 14 to 27, so a low field of 639 gives a width of 640.
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (startsWith(bytes, "VP8X", 12) && holds(bytes, 24, 6)) {
        // Three-byte fields holding each size minus one, so a side can reach 16777216.
        return sized(littleEndian(bytes, 24, 3) + 1, littleEndian(bytes, 27, 3) + 1);
    }
    return std::nullopt;
}

// ImageWidth (256) and ImageLength (257) of the first directory.
std::optional<PixelSize> tiffSize(ByteSpan bytes) {
    const std::optional<std::uint32_t> width = firstTiffDirectoryNumber(bytes, 256);
    const std::optional<std::uint32_t> height = firstTiffDirectoryNumber(bytes, 257);
    return width && height ? sized(*width, *height) : std::nullopt;
}

// "P1" to "P6", then the width and the height in decimal, with white space and comments between.
std::optional<PixelSize> pnmSize(ByteSpan bytes) {
    std::size_t at = 2;
    const auto nextNumber = [&]() -> std::optional<std::uint32_t> {
        while (at < bytes.size()) {
            const std::uint8_t c = bytes[at];
            // A comment runs to the end of its line; the newline itself is skipped as white space
            // on the next pass.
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
        // Reading stops once the 64-bit value passes UINT32_MAX, so the check below refuses it
        // instead of wrapping; for "P6", a comment line, then "640 480", the two calls read 640
        // and 480.
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && value <= UINT32_MAX) {
            value = value * 10 + (bytes[at++] - '0');
        }
        if (at == start || value > UINT32_MAX) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    };
    const auto width = nextNumber();
    // The height is read only after a width, starting where the width's digits ended.
    const auto height = width ? nextNumber() : std::nullopt;
    return height ? sized(*width, *height) : std::nullopt;
}

}  // namespace

ImageFormat imageFormatOf(ByteSpan bytes) {
    if (startsWith(bytes, "\xFF\xD8")) {
        return ImageFormat::JPEG;
    }
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        return ImageFormat::PNG;
    }
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) {
        return ImageFormat::GIF;
    }
    if (startsWith(bytes, "BM")) {
        return ImageFormat::BMP;
    }
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) {
        return ImageFormat::WebP;
    }
    if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4))) {
        return ImageFormat::TIFF;
    }
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') {
        return ImageFormat::PNM;
    }
    return ImageFormat::None;
}

std::optional<PixelSize> declaredImageSize(ByteSpan bytes) {
    switch (imageFormatOf(bytes)) {
    case ImageFormat::JPEG:
        return jpegSize(bytes);
    case ImageFormat::PNG:
        return pngSize(bytes);
    case ImageFormat::GIF:
        return gifSize(bytes);
    case ImageFormat::BMP:
        return bmpSize(bytes);
    case ImageFormat::WebP:
        return webpSize(bytes);
    case ImageFormat::TIFF:
        return tiffSize(bytes);
    case ImageFormat::PNM:
        return pnmSize(bytes);
    case ImageFormat::None:
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform

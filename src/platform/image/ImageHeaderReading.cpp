/*
 * Walks the marker segments of a JPEG header and reads one number from the first directory of a
 * TIFF structure, checking with holds before each read, so bytes cut short end the walk rather
 * than reading past the span.
 */
#include "platform/image/ImageHeaderReading.h"

namespace platform {

void forEachJpegHeaderSegment(ByteSpan jpeg, const std::function<bool(const JpegSegment&)>& visit) {
    if (!startsWith(jpeg, "\xFF\xD8")) {
        return;
    }
    std::size_t at = 2;
    while (holds(jpeg, at, 4)) {
        if (jpeg[at] != 0xFF) {
            return;
        }
        const unsigned marker = jpeg[at + 1];
        // FF FF is fill before a marker and moves on by one byte.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // FF 00 is a zero stuffed into scan data, no marker: libjpeg passes over it as stray bytes,
        // so a length read after it could skip the very frame header that libjpeg decodes.
        if (marker == 0x00 || marker == 0xD9 || marker == 0xDA) {
            return;
        }
        const std::size_t length = bigEndian(jpeg, at + 2, 2);
        // The length counts its own two bytes but not the marker, so below two is malformed; FFE1
        // with length 16 at offset 2 gives a 14-byte payload from offset 6 and the next marker at
        // 20.
        if (length < 2 || !holds(jpeg, at + 2, length)) {
            return;
        }
        if (visit(JpegSegment{marker, jpeg.subspan(at + 4, length - 2)})) {
            return;
        }
        at += 2 + length;
    }
}

std::optional<JpegSegment> jpegFrameHeader(ByteSpan jpeg) {
    std::optional<JpegSegment> found;
    forEachJpegHeaderSegment(jpeg, [&found](const JpegSegment& segment) {
        const unsigned marker = segment.marker;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            found = segment;
        }
        return found.has_value();
    });
    return found;
}

std::optional<std::uint32_t> firstTiffDirectoryNumber(ByteSpan tiff, std::uint16_t tag) {
    const bool little = startsWith(tiff, std::string_view("II*\0", 4));
    if (!little && !startsWith(tiff, std::string_view("MM\0*", 4))) {
        return std::nullopt;
    }
    const auto number = [&](std::size_t at, unsigned size) {
        return little ? littleEndian(tiff, at, size) : bigEndian(tiff, at, size);
    };
    if (!holds(tiff, 4, 4)) {
        return std::nullopt;
    }
    const std::size_t directory = number(4, 4);
    if (!holds(tiff, directory, 2)) {
        return std::nullopt;
    }
    const std::size_t entries = number(directory, 2);
    for (std::size_t index = 0; index < entries; ++index) {
        // Entries follow the two-byte count, twelve bytes each, with the value at offset 8; with
        // the directory at 8 they lie at 10, 22, 34 and so on.
        const std::size_t entry = directory + 2 + index * 12;
        if (!holds(tiff, entry, 12)) {
            return std::nullopt;
        }
        if (number(entry, 2) != tag) {
            continue;
        }
        constexpr std::uint32_t shortType = 3, longType = 4;
        const std::uint32_t type = number(entry + 2, 2);
        if (type == shortType) {
            return number(entry + 8, 2);
        }
        // The first entry with the tag decides, even when its type is neither SHORT nor LONG.
        return type == longType ? std::optional(number(entry + 8, 4)) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform

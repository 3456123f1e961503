#include "server/JpegHeader.h"

namespace refserver {

namespace {

unsigned byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

unsigned wordAt(std::string_view bytes, std::size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

bool isFrameHeader(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool standsAlone(unsigned marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

std::optional<cv::Size> jpegFrameSize(std::string_view bytes) {
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byteAt(bytes, at) != 0xFF) {
            return std::nullopt;
        }
        const unsigned marker = byteAt(bytes, at + 1);
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        // FF 00 is a zero byte stuffed into scan data, no marker: libjpeg takes it for stray bytes and
        // looks on for a marker byte by byte, so a length read after it would skip past the frame
        // header that libjpeg decodes, whatever size it declares.
        if (marker == 0x00) {
            return std::nullopt;
        }
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {  // end of picture or scan data, and still no frame header
            return std::nullopt;
        }
        const std::size_t length = wordAt(bytes, at + 2);
        if (length < 2 || at + 2 + length > bytes.size()) {
            return std::nullopt;
        }
        if (isFrameHeader(marker)) {
            if (length < 7) {
                return std::nullopt;
            }
            const int height = int(wordAt(bytes, at + 5));
            const int width = int(wordAt(bytes, at + 7));
            if (width == 0 || height == 0) {
                return std::nullopt;
            }
            return cv::Size(width, height);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace refserver

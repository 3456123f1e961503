/*
 * Turns bytes into base64 text, three input bytes to four characters, and pads the last group with
 * '='.
 */
#include "platform/values/Base64.h"

namespace platform {

std::string encodeBase64(const Bytes& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // One four-character group per started run of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 =
    // 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t position = 0;
    for (; position + 3 <= bytes.size(); position += 3) {
        const unsigned group = (bytes[position] << 16) | (bytes[position + 1] << 8) | bytes[position + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const std::size_t remaining = bytes.size() - position;
    // One leftover byte gives two characters and "==", two give three characters and "="; for
    // example, the single byte 0x4D gives "TQ==".
    if (remaining > 0) {
        unsigned group = bytes[position] << 16;
        if (remaining == 2) {
            group |= bytes[position + 1] << 8;
        }
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += remaining == 2 ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

}  // namespace platform

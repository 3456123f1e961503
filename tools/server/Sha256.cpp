/*
 * Hashes bytes with SHA-256 and draws random bytes, both through OpenSSL, and writes either result
 * as lower-case hex.
 */
#include "server/Sha256.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace refserver {

namespace {

// Two digits per byte, high nibble first: 0xA5 becomes "a5".
std::string hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // length receives the digest's size, 32 bytes for SHA-256, so the result has 64 digits.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex(digest, length);
}

std::string randomHex(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    // A failing random source gives an empty string rather than predictable digits. For count 16
    // the result has 32 digits.
    if (RAND_bytes(bytes.data(), int(count)) != 1) {
        return {};
    }
    return hex(bytes.data(), count);
}

}  // namespace refserver

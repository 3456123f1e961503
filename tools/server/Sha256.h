#pragma once

#include <string>
#include <string_view>

namespace refserver {

// The SHA-256 digest of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

// `count` random bytes from the system's secure source, as hex digits.
std::string randomHex(std::size_t count);

}  // namespace refserver

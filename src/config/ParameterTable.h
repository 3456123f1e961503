#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/Value.h"

namespace velorin {

// The app's read-only configuration: addresses, the upload size limit and the makeover's content tables.
using ParameterTable = platform::Map;

// Element 1 of the address list under the name in the "URL" map; element 0 is never used.
std::optional<std::string> addressNamed(const ParameterTable& table, std::string_view name);

// "upLoadImgSize": a number or text holding one, in kibibytes; 0 when absent.
std::int64_t uploadImageSizeLimit(const ParameterTable& table);

// The "browColorNameAndColor" key for a colour and a density text: "brown…" for "brown1" and "black…"
// for any other colour; "…51-100" when the density read as a 32-bit float is above 0.5, else "…0-50".
std::string browColorKey(std::string_view color, std::string_view density);

}  // namespace velorin

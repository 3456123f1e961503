#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/values/Value.h"

namespace platform {

// Turns untrusted bytes into maps, lists, texts, numbers, booleans and null. Invalid JSON yields
// nothing; it never throws. Object keys keep the order they had in the text.
std::optional<Value> parseJson(std::string_view text);

// Writes a value as compact JSON. Bytes become base64 text and dates their seconds since 1970.
std::string toJson(const Value& value);

}  // namespace platform

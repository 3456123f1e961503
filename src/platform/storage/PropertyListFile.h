#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/values/Value.h"

namespace platform {

// No property-list file of ours comes near this; a larger one is refused unread.
inline constexpr std::size_t kLargestPropertyListFile = 16u << 20;

// A property-list file (XML or binary); nothing when it is missing or not a property list.
std::optional<Value> readPropertyListFile(const std::string& path);
// Writes the XML form to a temporary file beside the path and renames it into place, so a reader
// sees either the old file or the new one, never a part of it. A value without a property-list
// form (a null inside) writes nothing.
bool writePropertyListFile(const std::string& path, const Value& value);

}  // namespace platform

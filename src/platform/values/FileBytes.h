#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/values/Value.h"

namespace platform::values_files {

// The whole contents of a file, or nothing when it cannot be read.
std::optional<Bytes> readFileBytes(const std::string& path);

// Writes the contents to a fresh temporary file in the same folder, then renames it over the
// path, so the path names either the old file or the complete new one. Leaves no temporary file
// behind on failure.
bool writeFileAtomically(const std::string& path, std::string_view contents);

}  // namespace platform::values_files

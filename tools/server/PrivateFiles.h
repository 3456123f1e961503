#pragma once

#include <filesystem>
#include <string_view>

namespace refserver {

// A folder only the user may enter (0700), made with its parents when missing and narrowed when it
// was made wider.
bool makePrivateFolder(const std::filesystem::path& folder);

// Writes the file whole or not at all, readable by the user only (0600) from the first byte.
bool writePrivateFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace refserver

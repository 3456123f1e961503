#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/ParameterTable.h"

namespace velorin {

// Image addresses made from the paths in the makeover server's answers, behind the configuration's
// "downloadImageURL" address. Nothing is added between them and nothing is escaped; but an address
// that would reach another host, port, scheme or user than the configured address is not made.

// A result image: the path without its first character, whatever that character is. Nothing for an
// empty path or when the table has no "downloadImageURL".
std::optional<std::string> resultImageAddress(const ParameterTable& table, std::string_view resultURL);

// A brow-line image or a course picture: the path from its first "/" on. Nothing for a path without
// "/" or when the table has no "downloadImageURL".
std::optional<std::string> pathImageAddress(const ParameterTable& table, std::string_view path);

}  // namespace velorin

#pragma once

#include <cstddef>
#include <string_view>

#include "platform/values/Value.h"

namespace platform {

// The parsers underneath recurse once per level of nesting, so hostile input nested deeply enough
// would overflow the stack. These cheap scans run first and turn such input away.
inline constexpr std::size_t maxNestingDepth = 512;

// Whether the arrays and objects of JSON text nest no deeper than the limit. Brackets inside
// strings do not count; the text need not be valid.
bool jsonNestsWithin(std::string_view text, std::size_t limit);

// Whether the array and dict elements of XML property-list text nest no deeper than the limit.
bool xmlPropertyListNestsWithin(std::string_view text, std::size_t limit);

// Whether a binary property list is readable as a tree no deeper than the limit and no larger than
// the bytes themselves. Objects shared by several containers are read once per reference, so a few
// bytes could otherwise unfold into billions of nodes. Unreadable structure yields false.
bool binaryPropertyListIsTractable(const Bytes& bytes, std::size_t depthLimit);

}  // namespace platform

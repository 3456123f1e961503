#pragma once

#include <optional>

#include "platform/values/Value.h"

namespace platform {

// Reads a binary property list ("bplist00") with our own checks on every offset, length, count and
// character, so no file, however made, can do more than yield nothing: hostile nesting, objects
// shared into an exponential tree, text of broken UTF-16 and keys that are not text are all
// refused. Sets read as lists; integers of 16 bytes keep their low 64 bits, as do UIDs.
std::optional<Value> parseBinaryPropertyList(const Bytes& bytes);

}  // namespace platform

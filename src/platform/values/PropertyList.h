#pragma once

#include <optional>
#include <string>

#include "platform/values/Value.h"

namespace platform {

// Reads an XML or binary property list. Anything that is not a property list yields nothing.
std::optional<Value> parsePropertyList(const Bytes& bytes);
std::optional<Value> readPropertyListFile(const std::string& path);

// Writes an XML property list. A null value has no property-list form: it yields nothing.
std::optional<std::string> toXmlPropertyList(const Value& value);
// Writes the XML form to a temporary file beside the path and renames it into place, so a reader
// sees either the old file or the new one, never a part of it.
bool writePropertyListFile(const std::string& path, const Value& value);

}  // namespace platform

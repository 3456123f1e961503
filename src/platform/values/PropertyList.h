#pragma once

#include <optional>
#include <string>

#include "platform/values/Value.h"

namespace platform {

// Reads an XML or binary property list. Anything that is not a property list yields nothing.
std::optional<Value> parsePropertyList(const Bytes& bytes);

// Writes an XML property list. A null value has no property-list form: it yields nothing.
std::optional<std::string> toXmlPropertyList(const Value& value);

}  // namespace platform

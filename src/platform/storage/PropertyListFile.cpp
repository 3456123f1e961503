/*
 * Reads and writes whole property-list files through the file-system helpers. Reading is capped at
 * kLargestPropertyListFile bytes before parsing. Writing first builds the XML form and only then
 * replaces the file.
 */
#include "platform/storage/PropertyListFile.h"

#include "platform/storage/FileSystem.h"
#include "platform/values/PropertyList.h"

namespace platform {

std::optional<Value> readPropertyListFile(const std::string& path) {
    const auto bytes = readFile(path, kLargestPropertyListFile);
    if (!bytes) {
        return std::nullopt;
    }
    return parsePropertyList(*bytes);
}

bool writePropertyListFile(const std::string& path, const Value& value) {
    const auto xml = toXmlPropertyList(value);
    // When the value has no XML form, no file is touched and the answer is false.
    return xml && writeFileAtomically(path, std::string_view(*xml));
}

}  // namespace platform

/*
 * Copies an app resource folder into another folder, rewriting the URL table of Parameter.plist so
 * that named entries point at test addresses.
 */
#include "support/ResourceCopy.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/storage/FileSystem.h"
#include "platform/values/PropertyList.h"

namespace testsupport {

void copyResourcesWithAddresses(const std::string& source, const std::string& folder,
                                const std::map<std::string, std::string>& addresses) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(source)) {
        // Parameter.plist is skipped here and written afterwards with its addresses replaced.
        if (entry.path().filename() != "Parameter.plist") {
            fs::copy(entry.path(), fs::path(folder) / entry.path().filename(), fs::copy_options::recursive);
        }
    }
    const auto bytes = platform::readFile(source + "/Parameter.plist");
    // A missing file is parsed as empty bytes, and any parse failure leads to the throw below.
    std::optional<platform::Value> parameters = platform::parsePropertyList(bytes.value_or(platform::Bytes{}));
    platform::Map* table = parameters ? parameters->map() : nullptr;
    platform::Value* urls = table != nullptr ? table->find("URL") : nullptr;
    if (urls == nullptr || urls->map() == nullptr) {
        throw std::runtime_error("the resources hold no readable Parameter.plist");
    }
    for (const auto& [name, address] : addresses) {
        // Each named entry becomes a two-item list whose second item is the given address.
        urls->map()->set(name, platform::List{"http://127.0.0.1:9/unused", address});
    }
    platform::writeFileAtomically(folder + "/Parameter.plist", platform::toXmlPropertyList(*parameters).value_or(""));
}

}  // namespace testsupport

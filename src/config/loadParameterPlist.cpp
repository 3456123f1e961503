/*
 * Finds the "Parameter.plist" resource of the main bundle, reads it as a property list and hands
 * back its root map, or nothing.
 */
#include "config/loadParameterPlist.h"

#include "platform/storage/Bundle.h"
#include "platform/storage/PropertyListFile.h"

namespace velorin {

std::optional<ParameterTable> loadParameterPlist::loadParameter() {
    const auto path = platform::Bundle::main().pathForResource("Parameter", "plist");
    if (!path) {
        return std::nullopt;
    }
    auto root = platform::readPropertyListFile(*path);
    if (!root || root->map() == nullptr) {
        return std::nullopt;
    }
    // The root is local, so its map is moved out rather than copied.
    return std::move(*root->map());
}

}  // namespace velorin

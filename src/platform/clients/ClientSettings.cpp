/*
 * Reads the client keys from the bundle's Clients.plist into a ClientSettings. When the resource
 * is missing or unreadable, or is not a map, an empty map stands in, so every field becomes an
 * empty string.
 */
#include "platform/clients/ClientSettings.h"

#include "platform/storage/PropertyListFile.h"

namespace platform {

ClientSettings ClientSettings::fromBundle(const Bundle& bundle) {
    const std::optional<std::string> path = bundle.pathForResource("Clients", "plist");
    const std::optional<Value> read = path ? readPropertyListFile(*path) : std::nullopt;
    const Map noEntries;
    const Map& entries = read && read->map() != nullptr ? *read->map() : noEntries;
    // Each key falls back to an empty string when the entry is missing or is not text.
    const auto text = [&entries](std::string_view key) {
        const std::string* found = entries.get(key).text();
        return found != nullptr ? *found : std::string();
    };
    return ClientSettings{text("WeChatAppID"), text("WeChatAppSecret"), text("ServiceAppKey"),
                          text("ShareDefaultLink"), text("KeychainAccessGroup")};
}

}  // namespace platform

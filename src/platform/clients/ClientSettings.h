#pragma once

#include <string>

#include "platform/storage/Bundle.h"

namespace platform {

// The outside service clients' keys and identifiers, which belong to the build: the resource
// "Clients.plist" of the bundle, a map with the texts "WeChatAppID", "WeChatAppSecret",
// "ServiceAppKey" (analytics, push and community), "ShareDefaultLink" and "KeychainAccessGroup".
struct ClientSettings {
    std::string weChatAppId;
    std::string weChatAppSecret;
    std::string serviceAppKey;
    std::string shareDefaultLink;
    std::string keychainAccessGroup;

    // A missing or unreadable resource, or a missing or non-text entry, gives empty texts.
    static ClientSettings fromBundle(const Bundle& bundle);
};

}  // namespace platform

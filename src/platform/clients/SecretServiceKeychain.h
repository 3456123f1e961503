#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Texts kept by the desktop session's Secret Service (GNOME Keyring, KWallet and the like) through
// libsecret, one item per access group and identifier. Every call blocks on the session bus.
class SecretServiceKeychain {
public:
    // Whether a Secret Service runs on the session bus now. Asked once per process: a desktop
    // session keeps its service for as long as it lasts.
    static bool isAvailable();

    // The stored text; nothing when there is no item or the service cannot be asked.
    static std::optional<std::string> lookup(std::string_view accessGroup, std::string_view identifier);
    // Stores the text in the default collection, replacing an earlier one.
    static bool store(std::string_view accessGroup, std::string_view identifier, std::string_view text);
};

}  // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One text kept for the user under an item identifier and an access group, outside the app's
// Documents: the file "<data root>/Keychain/<group>/<identifier>", which only the user may read
// or write (folders 0700, file 0600). Identifier and group become single file names: characters
// other than letters, digits, "-", "_" and a "." that does not lead are written as %XX, so that no
// identifier reaches another folder. An empty identifier or group names no entry.
class KeychainEntry {
public:
    KeychainEntry(std::string identifier, std::string accessGroup);

    // The stored text; empty text when there is none or it cannot be read.
    std::string value() const;
    // Replaces the stored text all at once: a reader finds the old text or the new one. Answers
    // whether the text is stored.
    bool setValue(std::string_view text) const;

    // "<data root>/Keychain"
    static std::string storeFolder();

private:
    std::optional<std::string> folderPath() const;

    std::string identifier_;
    std::string accessGroup_;
};

}  // namespace platform

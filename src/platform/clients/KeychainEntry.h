#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One text kept for the user under an item identifier and an access group, outside the app's
// Documents. Where the app allows it and the desktop session runs a Secret Service, the text lives
// there (one item per group and identifier); otherwise in the file
// "<data root>/Keychain/<group>/<identifier>", which only the user may read or write (folders 0700,
// file 0600). A text still in a file is read when the Secret Service holds none, and moves there
// with the next change. Identifier and group become single file names: characters other than
// letters, digits, "-", "_" and a "." that does not lead are written as %XX, so that no identifier
// reaches another folder. An empty identifier or group names no entry.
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

    // Whether entries may use the session's Secret Service when one runs. Off until allowed: a
    // desktop window run allows it, headless runs and tests keep to the files.
    static void allowSecretService(bool allowed);

private:
    std::optional<std::string> folderPath() const;
    std::optional<std::string> filePath() const;
    static bool usesSecretService();

    std::string identifier_;
    std::string accessGroup_;
};

}  // namespace platform

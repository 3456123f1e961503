/*
 * Stores one text per access group and identifier, in the session's Secret Service when it is
 * allowed and running, otherwise in a private file under the data root. Both names pass through
 * safeFileName first. When either is empty there is no folder or file path, so reads give empty
 * text and writes fail. File writes go through a temporary file and a rename, so readers only ever
 * see a whole text.
 */
#include "platform/clients/KeychainEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/clients/SecretServiceKeychain.h"
#include "platform/runtime/SystemLog.h"
#include "platform/runtime/WriteAll.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"

namespace platform {
namespace {

// An escaped leading dot keeps ".", ".." and hidden names from coming out.
bool isPlainCharacter(char c, bool leading) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alphanumeric || c == '-' || c == '_' || (c == '.' && !leading);
}

// Uppercase %XX encoding: "a/b" becomes "a%2Fb" and ".x" becomes "%2Ex". Since "%" itself is
// encoded, distinct names stay distinct. Empty names get nothing.
std::optional<std::string> safeFileName(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (isPlainCharacter(c, i == 0)) {
            encoded.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += {'%', kDigits[byte >> 4], kDigits[byte & 0x0F]};
        }
    }
    return encoded;
}

// Creates the folder when missing and narrows it to the user when it was made wider.
bool privateFolder(const std::string& path) {
    // EEXIST lets an existing path through, but it may not be a folder, hence the isDirectory
    // check. chmod then narrows a folder that was made earlier with wider rights.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return isDirectory(path) && ::chmod(path.c_str(), 0700) == 0;
}

// mkstemp makes the file 0600 from the start, so the text is never readable by others.
bool writePrivateFileAtomically(const std::string& folder, const std::string& name, std::string_view text) {
    // The temporary file sits in the target's own folder under a dot name, so the rename replaces
    // the target in one step.
    std::string temporary = joinPath(folder, "." + name + ".XXXXXX");
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    // The text is synced before the rename so the renamed file has its text on disk. If any step
    // fails, the temporary file is removed.
    const bool written = ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, text) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), joinPath(folder, name).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Process-wide and off by default. It is atomic so that any thread may set or read it.
std::atomic<bool> secretServiceAllowed{false};

}  // namespace

KeychainEntry::KeychainEntry(std::string identifier, std::string accessGroup)
    : identifier_(std::move(identifier)), accessGroup_(std::move(accessGroup)) {}

std::string KeychainEntry::storeFolder() {
    return joinPath(AppFolders::dataRoot(), "Keychain");
}

std::optional<std::string> KeychainEntry::folderPath() const {
    const std::optional<std::string> group = safeFileName(accessGroup_);
    // The identifier is checked here although only the group forms the folder, so filePath may
    // dereference safeFileName(identifier_) without checking it.
    if (!group || !safeFileName(identifier_)) {
        return std::nullopt;
    }
    return joinPath(storeFolder(), *group);
}

void KeychainEntry::allowSecretService(bool allowed) { secretServiceAllowed = allowed; }

// The && asks about the service only after the app has allowed it, so a process that never allows
// it never probes the bus.
bool KeychainEntry::usesSecretService() { return secretServiceAllowed && SecretServiceKeychain::isAvailable(); }

std::optional<std::string> KeychainEntry::filePath() const {
    const std::optional<std::string> folder = folderPath();
    return folder ? std::optional(joinPath(*folder, *safeFileName(identifier_))) : std::nullopt;
}

std::string KeychainEntry::value() const {
    const std::optional<std::string> file = filePath();
    if (!file) {
        return {};
    }
    // When the service has no item or cannot be asked, this falls back to the file. A text written
    // before the service was allowed therefore stays readable.
    if (usesSecretService()) {
        if (std::optional<std::string> stored = SecretServiceKeychain::lookup(accessGroup_, identifier_)) {
            return *stored;
        }
    }
    const std::optional<Bytes> bytes = readFile(*file);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool KeychainEntry::setValue(std::string_view text) const {
    const std::optional<std::string> folder = folderPath();
    if (!folder) {
        systemLog("keychain: an entry needs an identifier and an access group");
        return false;
    }
    // If the service refuses the text, it falls through to the file path below.
    if (usesSecretService() && SecretServiceKeychain::store(accessGroup_, identifier_, text)) {
        // One place for a secret: a stale copy left in the file would come back should the service go.
        if (fileExists(*filePath())) {
            removeItem(*filePath());
        }
        return true;
    }
    // Each step runs only if the one before it succeeded. The data root is made with default
    // rights, while the Keychain folder and the group folder are narrowed to 0700.
    const bool stored = createDirectories(AppFolders::dataRoot()) && privateFolder(storeFolder()) &&
                        privateFolder(*folder) && writePrivateFileAtomically(*folder, *safeFileName(identifier_), text);
    if (!stored) {
        systemLog("keychain: cannot store the entry " + identifier_ + " in " + *folder);
    }
    return stored;
}

}  // namespace platform

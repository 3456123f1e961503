/*
 * Finds the user's pictures folder. A folder set by setPath wins. Otherwise the XDG user-dirs file
 * (under XDG_CONFIG_HOME or ~/.config) is read and its XDG_PICTURES_DIR entry parsed by
 * picturesFolderInUserDirs. Without a usable entry, the answer is "Pictures" in the home folder.
 * Nothing is cached, so each call reads the file again.
 */
#include "platform/storage/PicturesFolder.h"

#include <cstdlib>
#include <mutex>

#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

// The user-dirs file is a few lines; anything larger is not one.
constexpr std::size_t kMaxUserDirsSize = 64 * 1024;

std::mutex folderMutex;
std::string chosenFolder;

std::string userDirsFile(const std::string& home) {
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and must be ignored.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/') {
        return joinPath(configHome, "user-dirs.dirs");
    }
    return joinPath(home, ".config/user-dirs.dirs");
}

std::string_view trimmed(std::string_view text) {
    // Leading and trailing spaces, tabs and carriage returns are dropped, so a file with CRLF line
    // ends still matches.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<std::string> picturesFolderInUserDirs(std::string_view userDirs, const std::string& home) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    std::optional<std::string> folder;
    // Every line is read, and a later XDG_PICTURES_DIR line overrides an earlier one, including a
    // "$HOME" line that clears it.
    while (!userDirs.empty()) {
        const auto end = userDirs.find('\n');
        const std::string_view line = trimmed(userDirs.substr(0, end));
        userDirs = end == std::string_view::npos ? std::string_view{} : userDirs.substr(end + 1);
        if (!line.starts_with(key)) {
            continue;
        }
        std::string_view value = line.substr(key.size());
        // Only a pair of outer quotes is removed: "\"$HOME/Photos\"" becomes "$HOME/Photos".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value == "$HOME" || value == "$HOME/") {
            // The XDG way of saying there is no pictures folder: none belong loose in the home folder.
            folder.reset();
        } else if (value.starts_with("$HOME")) {
            // The five characters "$HOME" are replaced by the home folder: with home "/home/u",
            // "$HOME/Photos" gives "/home/u/Photos".
            folder = home + std::string(value.substr(5));
        } else if (value.starts_with("/")) {
            // A value that neither starts with $HOME nor is absolute is ignored, leaving any
            // earlier answer in place.
            folder = std::string(value);
        }
    }
    return folder;
}

std::string PicturesFolder::path() {
    {
        const std::lock_guard lock(folderMutex);
        if (!chosenFolder.empty()) {
            return chosenFolder;
        }
    }
    const std::string home = AppFolders::home();
    // A missing or unreadable file, or one larger than 64 KiB, falls through to the default.
    if (const std::optional<Bytes> userDirs = readFile(userDirsFile(home), kMaxUserDirsSize)) {
        const std::string_view text(reinterpret_cast<const char*>(userDirs->data()), userDirs->size());
        if (std::optional<std::string> folder = picturesFolderInUserDirs(text, home)) {
            return *folder;
        }
    }
    return joinPath(home, "Pictures");
}

void PicturesFolder::setPath(std::string folder) {
    const std::lock_guard lock(folderMutex);
    chosenFolder = std::move(folder);
}

}  // namespace platform

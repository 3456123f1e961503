/*
 * Answers the app's folders from one data root. A root set by setDataRoot wins; otherwise the root
 * is worked out again from the environment on every call, so a later change of XDG_DATA_HOME or
 * HOME shows in the next answer. The chosen root is shared under one mutex, and the folder getters
 * only join fixed sub-paths to it.
 */
#include "platform/storage/AppFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

std::mutex rootMutex;
std::string chosenRoot;

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    // A fixed 16 KiB buffer for getpwuid_r; an entry that needs more makes the call fail, and the
    // answer falls back to ".".
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

std::string defaultDataRoot() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/') {
        return joinPath(dataHome, "velorin");
    }
    return joinPath(homeFolder(), ".local/share/velorin");
}

}  // namespace

std::string AppFolders::dataRoot() {
    {
        std::lock_guard lock(rootMutex);
        if (!chosenRoot.empty()) {
            return chosenRoot;
        }
    }
    return defaultDataRoot();
}

void AppFolders::setDataRoot(std::string root) {
    std::lock_guard lock(rootMutex);
    chosenRoot = std::move(root);
}

std::string AppFolders::home() { return homeFolder(); }

std::string AppFolders::documents() {
    return joinPath(dataRoot(), "Documents");
}

std::string AppFolders::preferences() {
    return joinPath(dataRoot(), "Library/Preferences");
}

std::string AppFolders::caches() {
    return joinPath(dataRoot(), "Library/Caches");
}

}  // namespace platform

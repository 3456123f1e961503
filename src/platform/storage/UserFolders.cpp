/*
 * Finds the user's home folder, from HOME or else the password database, and the pictures folder.
 * The pictures folder comes from asking xdg-user-dir. It falls back to "<home>/Pictures" when the
 * tool gives no usable absolute path, or when it names the home folder itself. Both comparison
 * sides are normalized so that spelling differences do not hide that case.
 */
#include "platform/storage/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/runtime/ProgramLauncher.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

// The tool's one line, without its line end; nothing unless it names an absolute folder.
std::optional<std::string> configuredPicturesFolder() {
    std::optional<std::string> answer = runProgramForOutput({"xdg-user-dir", "PICTURES"});
    if (!answer) {
        return std::nullopt;
    }
    // Only trailing CR and LF are stripped; any newline still inside means more than one line and
    // is rejected.
    while (!answer->empty() && (answer->back() == '\n' || answer->back() == '\r')) {
        answer->pop_back();
    }
    if (answer->empty() || answer->front() != '/' || answer->find('\n') != std::string::npos) {
        return std::nullopt;
    }
    return answer;
}

// Example: "/home/u/./" and "/home/u" both become "/home/u", while "/" stays "/" because the loop
// keeps one character.
std::string normalFolder(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

}  // namespace

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    // A fixed 16 KiB buffer. If the entry does not fit, getpwuid_r fails and the answer falls
    // through to ".".
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

std::string picturesFolder() {
    const std::string home = homeFolder();
    const std::optional<std::string> configured = configuredPicturesFolder();
    // Example: the tool answers "/home/u/" while home is "/home/u". Both normalize equal, so
    // "/home/u/Pictures" is used instead.
    if (configured && normalFolder(*configured) != normalFolder(home)) {
        return *configured;
    }
    return joinPath(home, "Pictures");
}

}  // namespace platform

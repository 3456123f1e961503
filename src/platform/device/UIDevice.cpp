/*
 * Reports the running system. The version is a text set by the host if there is one. Otherwise it
 * is os-release's VERSION_ID, or the kernel release when that is empty. The machine name is read
 * from uname on each call. A mutex guards the set text, and the system's own version is worked out
 * once per process.
 */
#include "platform/device/UIDevice.h"

#include <sys/utsname.h>

#include <mutex>

#include "platform/storage/FileSystem.h"

namespace platform {
namespace {

std::mutex versionMutex;
std::string chosenVersion;

// A failed uname answers zeroed fields, so machine() and the kernel-release fallback become empty
// text.
utsname hostNames() {
    utsname names{};
    if (::uname(&names) != 0) {
        return {};
    }
    return names;
}

// Where systemd's os-release(5) says the file lives, in the order to try.
std::string osReleaseText() {
    constexpr std::size_t largestOsRelease = 64 * 1024;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        // The first path that reads wins. With neither readable, the text is empty and the version
        // falls back to the kernel release.
        if (const auto bytes = readFile(path, largestOsRelease)) {
            return std::string(bytes->begin(), bytes->end());
        }
    }
    return {};
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string versionIdOfOsRelease(std::string_view osRelease) {
    constexpr std::string_view key = "VERSION_ID=";
    std::string found;
    // Every line is checked and the last VERSION_ID assignment wins. Lines are first trimmed of
    // spaces and tabs, and of a trailing carriage return.
    while (!osRelease.empty()) {
        const std::size_t end = osRelease.find('\n');
        std::string_view line = trimmed(osRelease.substr(0, end));
        osRelease.remove_prefix(end == std::string_view::npos ? osRelease.size() : end + 1);
        if (!line.starts_with(key)) {
            continue;
        }
        line.remove_prefix(key.size());
        // Only a matching pair of quotes is removed: VERSION_ID="22.04" gives 22.04, while
        // VERSION_ID="22.04 keeps its lone quote.
        if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front()) {
            line = line.substr(1, line.size() - 2);
        }
        found = std::string(line);
    }
    return found;
}

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

std::string UIDevice::systemVersion() const {
    {
        std::lock_guard lock(versionMutex);
        if (!chosenVersion.empty()) {
            return chosenVersion;
        }
    }
    // Computed on the first call made without a set version, then kept. Later os-release changes
    // are not seen, and setSystemVersion("") returns to this value.
    static const std::string ownVersion = [] {
        const std::string versionId = versionIdOfOsRelease(osReleaseText());
        return versionId.empty() ? std::string(hostNames().release) : versionId;
    }();
    return ownVersion;
}

void UIDevice::setSystemVersion(std::string version) {
    std::lock_guard lock(versionMutex);
    chosenVersion = std::move(version);
}

std::string UIDevice::machine() const {
    return hostNames().machine;
}

}  // namespace platform

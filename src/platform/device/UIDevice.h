#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device the app runs on. Thread-safe.
class UIDevice {
public:
    static UIDevice& currentDevice();

    // The system version text: the operating system's release version ("VERSION_ID" of
    // os-release, such as "12" or "22.04"), unless the host or a test has set another text. A
    // system whose os-release gives none (a rolling release) answers its kernel release.
    std::string systemVersion() const;
    // An empty text returns to the system's own version.
    void setSystemVersion(std::string version);

    // The hardware model identifier: uname's machine field (such as "x86_64" or "aarch64").
    std::string machine() const;
};

// "VERSION_ID" of os-release text (shell-style assignments, the value optionally quoted); empty
// when it has none.
std::string versionIdOfOsRelease(std::string_view osRelease);

enum class ComparisonResult { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

// Compares two texts character by character, except that runs of digits compare by their value:
// "10.0" comes after "8.0", "7.1.2" before "8.0", and "8.0.1" after "8.0".
ComparisonResult compareNumeric(std::string_view a, std::string_view b);

}  // namespace platform

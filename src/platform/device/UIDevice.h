#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device the app runs on. Thread-safe.
class UIDevice {
public:
    static UIDevice& currentDevice();

    // The system version text: the kernel release of the host (uname's release field, such as
    // "6.1.0-18-amd64") unless the host or a test has set another text.
    std::string systemVersion() const;
    // An empty text returns to the kernel release.
    void setSystemVersion(std::string version);

    // The hardware model identifier: uname's machine field (such as "x86_64" or "aarch64").
    std::string machine() const;
};

enum class ComparisonResult { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

// Compares two texts character by character, except that runs of digits compare by their value:
// "10.0" comes after "8.0", "7.1.2" before "8.0", and "8.0.1" after "8.0".
ComparisonResult compareNumeric(std::string_view a, std::string_view b);

}  // namespace platform

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Free-text diagnostics: one time-stamped line to standard error per call. Thread-safe.
void systemLog(std::string_view message);

// While alive, collects every system-log line's message (without its time stamp) as well. Captures
// may nest: every live capture collects every line.
class SystemLogCapture {
public:
    SystemLogCapture();
    ~SystemLogCapture();
    SystemLogCapture(const SystemLogCapture&) = delete;
    SystemLogCapture& operator=(const SystemLogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Whether some collected message contains the given text.
    bool contains(std::string_view message) const;
};

}  // namespace platform

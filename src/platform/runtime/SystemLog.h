#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Free-text diagnostics: one time-stamped line to standard error per call. Thread-safe. Much of
// what is logged came from outside (answers, file names), so the message is made safe first: see
// printableForLog.
void systemLog(std::string_view message);

// The longest message written whole; a longer one keeps its first kLongestLogMessage bytes.
inline constexpr std::size_t kLongestLogMessage = 4096;

// The message as one harmless line: control characters (line breaks, escape sequences, C1
// controls) written as "\n", "\r", "\t", "\xHH" or "\u00HH", and anything past
// kLongestLogMessage bytes cut at a character boundary and replaced by "… (N more bytes)".
std::string printableForLog(std::string_view message);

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

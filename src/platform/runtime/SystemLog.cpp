#include "platform/runtime/SystemLog.h"

#include <cmath>
#include <map>
#include <mutex>

#include <unistd.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/WriteAll.h"

namespace platform {

namespace {

struct LogState {
    // Held across the write too, so that lines from different threads reach stderr in the same
    // order as they reach the captures.
    std::mutex mutex;
    std::map<const SystemLogCapture*, std::vector<std::string>> captures;
};

// Never destroyed: threads may still log while the process exits.
LogState& logState() {
    static auto* state = new LogState;
    return *state;
}

std::string timeStamp(TimePoint time) {
    // Seconds are taken from the same millisecond count so that the stamp never goes back at a rollover.
    const auto milliseconds = static_cast<long long>(std::floor(time * 1000.0));
    const long long wholeSeconds = milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000;
    const long long fraction = milliseconds - wholeSeconds * 1000;
    std::string stamp = formatLocalTime("yyyy-MM-dd HH:mm:ss.", static_cast<TimePoint>(wholeSeconds));
    stamp.push_back(static_cast<char>('0' + fraction / 100));
    stamp.push_back(static_cast<char>('0' + fraction / 10 % 10));
    stamp.push_back(static_cast<char>('0' + fraction % 10));
    return stamp;
}

void appendEscaped(std::string& out, const char* prefix, unsigned code) {
    constexpr char digits[] = "0123456789abcdef";
    out += prefix;
    out.push_back(digits[(code >> 4) & 0xF]);
    out.push_back(digits[code & 0xF]);
}

// Where to cut so that no UTF-8 character is split: back over continuation bytes.
std::size_t characterBoundary(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

}  // namespace

std::string printableForLog(std::string_view message) {
    const std::size_t kept = message.size() > kLongestLogMessage ? characterBoundary(message, kLongestLogMessage)
                                                                 : message.size();
    std::string out;
    out.reserve(kept + 32);
    for (std::size_t index = 0; index < kept; ++index) {
        const auto byte = static_cast<unsigned char>(message[index]);
        const auto next = index + 1 < kept ? static_cast<unsigned char>(message[index + 1]) : 0u;
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscaped(out, "\\x", byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F: C1 controls, which some terminals obey like escape sequences.
            appendEscaped(out, "\\u00", next);
            ++index;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    if (kept < message.size()) {
        out += "\u2026 (" + std::to_string(message.size() - kept) + " more bytes)";
    }
    return out;
}

void systemLog(std::string_view rawMessage) {
    const std::string message = printableForLog(rawMessage);
    std::string line = timeStamp(now());
    line += " velorin[";
    line += std::to_string(::getpid());
    line += "] ";
    line += message;
    line += '\n';

    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    writeAll(STDERR_FILENO, line);
    for (auto& entry : state.captures) {
        entry.second.emplace_back(message);
    }
}

SystemLogCapture::SystemLogCapture() {
    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    state.captures[this];
}

SystemLogCapture::~SystemLogCapture() {
    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    state.captures.erase(this);
}

std::vector<std::string> SystemLogCapture::lines() const {
    LogState& state = logState();
    std::lock_guard lock(state.mutex);
    return state.captures[this];
}

bool SystemLogCapture::contains(std::string_view message) const {
    for (const std::string& line : lines()) {
        if (line.find(message) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace platform

#include "platform/runtime/SystemLog.h"

#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>

#include <unistd.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"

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

void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void systemLog(std::string_view message) {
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

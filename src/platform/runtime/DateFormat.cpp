#include "platform/runtime/DateFormat.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/runtime/TimeZoneWatch.h"

namespace platform {

namespace {

// Digits are written here rather than by the C library so that no locale can change them.
void appendNumber(std::string& out, long long value, int minimumDigits) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int padding = count; padding < minimumDigits; ++padding) {
        out.push_back('0');
    }
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

std::tm localParts(TimePoint time) {
    std::tm parts{};
    // Beyond this the calendar year no longer fits the C library's int.
    constexpr double kLargestSeconds = 1e15;
    if (!std::isfinite(time) || std::fabs(time) > kLargestSeconds) {
        time = 0;
    }
    const auto seconds = static_cast<std::time_t>(std::floor(time));
    // The zone is process-wide state of the C library: read it and convert with it as one step.
    // Never destroyed: the log formats times until the very end of the process.
    static auto* zoneMutex = new std::mutex;
    static auto* zone = new TimeZoneWatch;
    std::lock_guard lock(*zoneMutex);
    if (zone->zoneNeedsReading()) {
        tzset();
    }
    localtime_r(&seconds, &parts);
    return parts;
}

}  // namespace

LocalDateTime localDateTime(TimePoint time) {
    const std::tm parts = localParts(time);
    return {parts.tm_year + 1900LL, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::string formatLocalTime(std::string_view pattern, TimePoint time) {
    return formatDateTime(pattern, localDateTime(time));
}

std::string formatDateTime(std::string_view pattern, const LocalDateTime& dateTime) {
    struct Field {
        std::string_view letters;
        long long value;
    };
    const Field fields[] = {
        {"yyyy", dateTime.year},
        {"MM", dateTime.month},
        {"dd", dateTime.day},
        {"HH", dateTime.hour},
        {"mm", dateTime.minute},
        {"ss", dateTime.second},
    };

    std::string out;
    std::size_t position = 0;
    while (position < pattern.size()) {
        const std::string_view rest = pattern.substr(position);
        const Field* match = nullptr;
        for (const Field& field : fields) {
            if (rest.starts_with(field.letters)) {
                match = &field;
                break;
            }
        }
        if (match) {
            appendNumber(out, match->value, static_cast<int>(match->letters.size()));
            position += match->letters.size();
        } else {
            out.push_back(pattern[position]);
            ++position;
        }
    }
    return out;
}

}  // namespace platform

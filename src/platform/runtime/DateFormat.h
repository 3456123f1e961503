#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Clock.h"

namespace platform {

// Formats a time in the current local time zone, read again whenever it may have changed, so a
// change takes effect on the next call (see TimeZoneWatch), with the Gregorian calendar and Western
// digits whatever the user's locale. Pattern letters: yyyy, MM, dd, HH, mm, ss; any other
// character is copied.
std::string formatLocalTime(std::string_view pattern, TimePoint time);

// The calendar fields of a time in the current local time zone, as above; for callers that format
// one instant with several patterns.
struct LocalDateTime {
    long long year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalDateTime localDateTime(TimePoint time);
std::string formatDateTime(std::string_view pattern, const LocalDateTime& fields);

}  // namespace platform

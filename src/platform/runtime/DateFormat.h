#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Clock.h"

namespace platform {

// Formats a time in the current local time zone, read afresh at every call, with the Gregorian
// calendar and Western digits whatever the user's locale. Pattern letters: yyyy, MM, dd, HH, mm, ss;
// any other character is copied.
std::string formatLocalTime(std::string_view pattern, TimePoint time);

}  // namespace platform

#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The lenient prefix readers behind Value's integer, boolean and floating-point views of text.
// Each skips leading white space and reads as much of a number as the text starts with.

// The integer a text starts with (an optional sign, then digits), saturating at the int64 range;
// 0 when it starts with none.
std::int64_t leadingInteger(std::string_view text);
// Whether the text, after a sign and leading zeros, starts with Y, y, T, t or a digit 1-9.
bool leadingTruth(std::string_view text);
// The number a text starts with, rounded once to the target type; 0 when it starts with none.
// Independent of the process locale.
float leadingFloat(std::string_view text);
double leadingDouble(std::string_view text);

}  // namespace platform

#include "platform/values/NumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace platform {
namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view withoutLeadingSpace(std::string_view text) {
    while (!text.empty() && isCSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// Removes a leading '+' or '-' and tells whether it was '-'.
bool takeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) {
        return false;
    }
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

// For decimal number text whose value does not fit the target type: whether it is too large
// (rather than too close to zero). Written as 0.d... times ten to a scale, it is too large when
// that scale is positive.
bool isBeyondLargest(std::string_view number) {
    long long scale = 0;
    bool seenPoint = false;
    bool seenSignificantDigit = false;
    std::size_t position = 0;
    for (; position < number.size(); ++position) {
        const char c = number[position];
        if (c == '.') {
            seenPoint = true;
        } else if (!isDigit(c)) {
            break;
        } else if (seenPoint) {
            if (!seenSignificantDigit && c == '0') {
                --scale;
            } else {
                seenSignificantDigit = true;
            }
        } else if (seenSignificantDigit || c != '0') {
            seenSignificantDigit = true;
            ++scale;
        }
    }
    if (position < number.size()) {
        std::string_view exponentText = number.substr(position + 1);
        const bool negativeExponent = takeSign(exponentText);
        constexpr long long exponentCap = 1'000'000'000;
        long long exponent = 0;
        for (const char c : exponentText) {
            if (!isDigit(c)) {
                break;
            }
            exponent = std::min(exponentCap, exponent * 10 + (c - '0'));
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    return scale > 0;
}

template <typename Real>
Real leadingReal(std::string_view text) {
    text = withoutLeadingSpace(text);
    const bool negative = takeSign(text);
    // Only decimal digits make a number: from_chars would also take a second sign and the words
    // "inf" and "nan", and a version "inf" would then stay above every later one.
    if (text.empty() || (!isDigit(text.front()) && text.front() != '.')) {
        return 0;
    }
    Real value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        return 0;
    }
    if (error == std::errc::result_out_of_range) {
        const auto number = text.substr(0, static_cast<std::size_t>(end - text.data()));
        value = isBeyondLargest(number) ? std::numeric_limits<Real>::infinity() : Real{0};
    }
    return negative ? -value : value;
}

}  // namespace

std::int64_t leadingInteger(std::string_view text) {
    text = withoutLeadingSpace(text);
    const bool negative = takeSign(text);
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            break;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<std::int64_t>(magnitude);
    }
    return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

bool leadingTruth(std::string_view text) {
    text = withoutLeadingSpace(text);
    takeSign(text);
    while (!text.empty() && text.front() == '0') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    const char c = text.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

float leadingFloat(std::string_view text) {
    return leadingReal<float>(text);
}

double leadingDouble(std::string_view text) {
    return leadingReal<double>(text);
}

}  // namespace platform

/*
 * Orders texts the way version numbers are ordered. Both texts are walked in step. Other
 * characters compare by unsigned byte value, and whole digit runs compare by numeric value. When
 * everything compared is equal, the text that runs out first comes first.
 */
#include "platform/device/UIDevice.h"

namespace platform {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view digitRunAt(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return text.substr(start, end - start);
}

// Compares by value without converting, so runs longer than any integer type still order right.
int compareDigitRuns(std::string_view a, std::string_view b) {
    // Leading zeros are dropped, so "007" equals "7" and "000" equals "0", and "1.07" compares the
    // same as "1.7". A longer remaining run is larger; equal lengths compare digit by digit.
    const auto withoutLeadingZeros = [](std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : run.substr(first);
    };
    a = withoutLeadingZeros(a);
    b = withoutLeadingZeros(b);
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
}

ComparisonResult resultOf(int order) {
    if (order < 0) {
        return ComparisonResult::OrderedAscending;
    }
    return order > 0 ? ComparisonResult::OrderedDescending : ComparisonResult::OrderedSame;
}

}  // namespace

ComparisonResult compareNumeric(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // A digit facing a non-digit compares as plain bytes, so "1" (0x31) sorts before "a"
        // (0x61).
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view runA = digitRunAt(a, i);
            const std::string_view runB = digitRunAt(b, j);
            if (const int order = compareDigitRuns(runA, runB); order != 0) {
                return resultOf(order);
            }
            i += runA.size();
            j += runB.size();
            continue;
        }
        const auto charA = static_cast<unsigned char>(a[i]);
        const auto charB = static_cast<unsigned char>(b[j]);
        if (charA != charB) {
            return resultOf(charA < charB ? -1 : 1);
        }
        ++i;
        ++j;
    }
    // Example: "8.0" against "8.0.1" agree through "8.0". Only b has ".1" left, so the result is
    // OrderedAscending.
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return resultOf(aLeft == bLeft ? 0 : (aLeft ? 1 : -1));
}

}  // namespace platform

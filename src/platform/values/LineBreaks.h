#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace platform {

// Text from outside that goes into a line-based format (a header, a log line) must stay on its
// line, or it could add lines of its own.
inline std::string withoutLineBreaks(std::string_view text) {
    std::string clean;
    std::copy_if(text.begin(), text.end(), std::back_inserter(clean), [](char c) { return c != '\r' && c != '\n'; });
    return clean;
}

}  // namespace platform

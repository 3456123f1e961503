#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "platform/values/LineBreaks.h"

namespace platform {

// Header names compare without regard to the case of ASCII letters, as HTTP defines them, whatever
// the process's locale.
struct HeaderNameLess {
    using is_transparent = void;
    static constexpr unsigned char lowered(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
    bool operator()(std::string_view left, std::string_view right) const {
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                            [](unsigned char a, unsigned char b) { return lowered(a) < lowered(b); });
    }
};

inline bool sameHeaderName(std::string_view left, std::string_view right) {
    return !HeaderNameLess{}(left, right) && !HeaderNameLess{}(right, left);
}

// Response headers by name. A header sent several times holds its values joined with ", ".
using HttpHeaders = std::map<std::string, std::string, HeaderNameLess>;

}  // namespace platform

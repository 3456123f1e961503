#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Splits a run of text into the pieces a line may break between: words at blanks, and each Chinese
// or Japanese character on its own, with closing punctuation kept on the character before it and
// opening punctuation on the character after it, so that no line starts with "，" or ends with "《".
// Each blank is reported on its own.
void splitTextAtBreaks(std::string_view text, const std::function<void(const char*)>& onWord,
                       const std::function<void(const char*)>& onSpace);

}  // namespace platform

#pragma once

#include <string_view>

namespace platform {

// Writes every byte to the descriptor, going on after interruptions and short writes; false on the
// first real failure (errno tells which).
bool writeAll(int descriptor, std::string_view bytes);

}  // namespace platform

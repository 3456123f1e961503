#pragma once

#include <string>

namespace platform {

// Hands the address to the desktop's opener (`xdg-open <url>`), started directly with an argument
// vector, never through a shell, and not waited for. Answers whether it could be started.
bool openWithDesktop(const std::string& url);

}  // namespace platform

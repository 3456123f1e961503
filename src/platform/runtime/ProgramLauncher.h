#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs programs found on PATH with an argument vector, no shell in between; the first argument is
// the program's name. Their standard input and error are /dev/null.

// Waits for the program and answers its standard output when it exits with status 0.
std::optional<std::string> runProgramForOutput(const std::vector<std::string>& arguments);

// Answers whether the program started; it is reaped in the background when it ends.
bool startProgram(const std::vector<std::string>& arguments);

// Hands the address to the desktop's opener (`xdg-open <address>`), not waited for; a failure to
// start it is written to the system log. Answers whether it started.
bool openWithDesktop(const std::string& address);

}  // namespace platform

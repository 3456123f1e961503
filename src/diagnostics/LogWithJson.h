#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velorin {

// What an exception record holds.
struct LoggedException {
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;
};

// The action log: plain-text files of time-stamped lines in the documents folder's "Log", one file
// per minute. It keeps nothing open and nothing in memory: every line opens, appends and closes its
// file, so a line is on disk when the call returns. Called on the main thread only.
class LogWithJson {
public:
    static void actionToLog(std::string_view message);
    static void exceptionToLog(const LoggedException& exception);
    // Sends the process's standard output and standard error to "dr.log" in the documents folder.
    void redirectNSlogToDocumentFolder();

    static std::string logFolder();
};

}  // namespace velorin

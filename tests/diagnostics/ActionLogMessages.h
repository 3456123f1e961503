#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "diagnostics/LogWithJson.h"
#include "platform/storage/FileSystem.h"

namespace velorin::testing {

// The message of every action-log line, oldest file first.
inline std::vector<std::string> actionLogMessages() {
    std::vector<std::string> messages;
    auto names = platform::listDirectory(LogWithJson::logFolder()).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::ifstream in(LogWithJson::logFolder() + "/" + name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            // "yyyy-MM-dd HH:mm:ss " before the message, "\r" left by the line end after it.
            messages.push_back(line.substr(20, line.size() - 21));
        }
    }
    return messages;
}

}  // namespace velorin::testing

#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/values/Value.h"

namespace platform {

// A file of JSON values, one per line, that stays within a size limit: when a new line would take
// the file past the limit, the oldest lines are dropped first until the file, new line included,
// holds at most half the limit (so the file is rewritten once per half-limit of lines, not for
// every line). Thread-safe.
class JsonLinesJournal {
public:
    JsonLinesJournal(std::string path, std::size_t limitBytes);

    const std::string& path() const { return path_; }
    std::size_t limitBytes() const { return limitBytes_; }

    // Creates the folder and the file when missing. A line longer than half the limit is refused.
    // Answers whether the line was written.
    bool append(const Value& entry);

    // Every line that holds JSON, oldest first.
    std::vector<Value> entries() const;

private:
    bool rewriteKeepingNewestLinesWith(const std::string& line);

    std::string path_;
    std::size_t limitBytes_;
    mutable std::mutex mutex_;
};

}  // namespace platform

/*
 * Reads the manifest line by line in one pass, with one flag for whether the file list is open.
 */
#include "home/CacheManifest.h"

#include <algorithm>

namespace velorin {

CacheManifest analyseCache(std::string_view text) {
    CacheManifest manifest;
    bool listing = false;
    std::size_t start = 0;
    // The <= also reads the text after the last line feed: "CACHE:\na.png" yields the lines
    // "CACHE:" and "a.png".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() < 3) {
            continue;
        }
        if (line.starts_with("#v")) {
            manifest.httpVersion = std::string(line.substr(2));
        }
        if (line == "NETWORK:") {
            listing = false;
        }
        // Checking here, between the closing and the opening test, keeps both "CACHE:" and
        // "NETWORK:" out of the list.
        if (listing) {
            manifest.updateFile.emplace_back(line);
        }
        if (line == "CACHE:") {
            listing = true;
        }
    }
    return manifest;
}

}  // namespace velorin

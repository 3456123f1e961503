#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velorin {

// The content server's "cache.manifest" as the updater reads it: the bundle's version text and the
// names of the files to download, relative both to the server's base address and to the bundle's
// folder.
struct CacheManifest {
    std::string httpVersion = "0";
    std::vector<std::string> updateFile;
};

// Lines are split at line feeds only (a carriage return stays in its line) and read in order:
// a line shorter than 3 characters is skipped; one beginning "#v" sets the version to the rest of
// it (the last one wins); "NETWORK:" closes the file list; while the list is open every line is
// listed, whatever it holds; "CACHE:" opens it.
CacheManifest analyseCache(std::string_view text);

}  // namespace velorin

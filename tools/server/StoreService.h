#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace refserver {

// The store peer of the app. POST "/store/lookup" (its body is not read) answers the app's store
// entry as JSON: {"resultCount": 1, "results": [{"version", "trackViewUrl", "releaseNotes", ...}]},
// announcing the version it was given; "trackViewUrl" is GET "/store/app", the entry's store page.
class StoreService {
public:
    static constexpr const char* lookupPath = "/store/lookup";
    static constexpr const char* pagePath = "/store/app";

    // Digits, letters, dots and dashes, 1 to 32 of them: what a store shows as a version.
    static bool isPlainVersion(std::string_view version);

    // `version` must be plain; `baseUrl` is the server's own address.
    StoreService(std::string version, std::string baseUrl);

    void route(httplib::Server& server);

    std::string lookupAnswer() const;
    std::string pageHtml() const;

private:
    std::string releaseNotes() const;

    const std::string version_;
    const std::string baseUrl_;
};

}  // namespace refserver

/*
 * Serves a fixed store entry for the app from the version and base address it was built with.
 * route ties a POST handler to lookupAnswer's JSON and a GET handler to pageHtml's page. The
 * JSON's link is baseUrl_ plus the page path, so a client that follows it reaches the GET route.
 * Both answers take their text from releaseNotes.
 */
#include "server/StoreService.h"

#include <nlohmann/json.hpp>

namespace refserver {

bool StoreService::isPlainVersion(std::string_view version) {
    constexpr std::size_t kLongest = 32;
    if (version.empty() || version.size() > kLongest) {
        return false;
    }
    for (const char character : version) {
        const bool plain = (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z') ||
                           (character >= 'A' && character <= 'Z') || character == '.' || character == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

StoreService::StoreService(std::string version, std::string baseUrl)
    : version_(std::move(version)), baseUrl_(std::move(baseUrl)) {}

void StoreService::route(httplib::Server& server) {
    // Both handlers capture this, so the service must outlive the server's handling of requests;
    // the request itself is never looked at.
    server.Post(lookupPath, [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(lookupAnswer(), "application/json; charset=utf-8");
    });
    server.Get(pagePath, [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(pageHtml(), "text/html; charset=utf-8");
    });
}

std::string StoreService::releaseNotes() const {
    return "Velorin " + version_ + "\n1. 新增眉形模板\n2. 试妆结果更快呈现\n3. 修复了已知问题";
}

std::string StoreService::lookupAnswer() const {
    const nlohmann::json entry = {{"trackName", "Velorin"},
                                  {"version", version_},
                                  {"trackViewUrl", baseUrl_ + pagePath},
                                  {"releaseNotes", releaseNotes()}};
    return nlohmann::json{{"resultCount", 1}, {"results", nlohmann::json::array({entry})}}.dump();
}

// The version is plain and the notes are our own, so nothing here needs escaping.
std::string StoreService::pageHtml() const {
    // Each '\n' closes one paragraph and opens the next, so "a\nb" becomes "<p>a</p>\n<p>b</p>\n".
    // UTF-8 text passes byte by byte unchanged, since none of a multi-byte character's bytes
    // equals '\n'.
    std::string notes = "<p>";
    for (const char character : releaseNotes()) {
        notes += character == '\n' ? std::string("</p>\n<p>") : std::string(1, character);
    }
    notes += "</p>\n";
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>Velorin " + version_ +
           "</title>\n</head>\n<body>\n<h1>Velorin " + version_ + "</h1>\n" + notes + "</body>\n</html>\n";
}

}  // namespace refserver

#include "platform/net/AddressTarget.h"

#include <curl/curl.h>

#include <memory>

namespace platform {

namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// A part of the address, or empty text when the address has none.
std::optional<std::string> partOf(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    const CURLUcode code = curl_url_get(url, part, &text, flags);
    if (code == CURLUE_NO_USER || code == CURLUE_NO_PASSWORD) {
        return std::string();
    }
    if (code != CURLUE_OK) {
        return std::nullopt;
    }
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

std::optional<std::string> addressTarget(const std::string& url) {
    const std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = partOf(parsed.get(), CURLUPART_SCHEME);
    const auto user = partOf(parsed.get(), CURLUPART_USER);
    const auto password = partOf(parsed.get(), CURLUPART_PASSWORD);
    const auto host = partOf(parsed.get(), CURLUPART_HOST);
    const auto port = partOf(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !user || !password || !host || !port) {
        return std::nullopt;
    }
    return *scheme + "://" + *user + ":" + *password + "@" + *host + ":" + *port;
}

}  // namespace platform

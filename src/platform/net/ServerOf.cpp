#include "platform/net/ServerOf.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Schemes and host names are ASCII here; curl itself reads anything else.
std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return result;
}

HttpError notValid(std::string_view url) {
    return HttpError{HttpError::BadAddress, "Not a valid URL: \"" + std::string(url) + "\""};
}

// The host, with an IPv6 address in its brackets, and what follows it up to the path.
bool splitHostAndPort(std::string_view authority, std::string_view& host, std::string_view& port) {
    std::size_t hostEnd = 0;
    if (!authority.empty() && authority.front() == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos) {
            return false;
        }
        ++hostEnd;
    } else {
        hostEnd = std::min(authority.find(':'), authority.size());
    }
    host = authority.substr(0, hostEnd);
    if (hostEnd == authority.size()) {
        port = {};
        return true;
    }
    if (authority[hostEnd] != ':') {
        return false;
    }
    port = authority.substr(hostEnd + 1);
    return true;
}

bool isPort(std::string_view port) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    return error == std::errc() && end == port.data() + port.size() && number <= 65535;
}

}  // namespace

std::variant<std::string, HttpError> serverOf(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) {
        return notValid(url);
    }
    const std::string scheme = lowered(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") {
        return HttpError{HttpError::BadAddress,
                         "Unsupported scheme \"" + std::string(url.substr(0, schemeEnd)) + "\" in " + std::string(url)};
    }
    std::string_view authority = url.substr(schemeEnd + 3);
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    const std::size_t login = authority.find('@');
    if (login != std::string_view::npos) {
        authority.remove_prefix(login + 1);
    }
    std::string_view host;
    std::string_view port;
    if (!splitHostAndPort(authority, host, port) || host.empty() || (!port.empty() && !isPort(port))) {
        return notValid(url);
    }
    const std::string_view portOrDefault = !port.empty() ? port : scheme == "https" ? "443" : "80";
    return scheme + "://" + lowered(host) + ":" + std::string(portOrDefault);
}

}  // namespace platform

#include "platform/net/ServerOf.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Schemes and host names are ASCII here; curl itself reads anything else.
void appendLowered(std::string& text, std::string_view part) {
    for (const char c : part) {
        // Adding the gap between 'a' and 'A' maps 'A'..'Z' onto 'a'..'z'; every other byte,
        // non-ASCII ones included, passes through unchanged.
        text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
    }
}

HttpError notValid(std::string_view url) {
    return HttpError{HttpError::BadAddress, "Not a valid URL: \"" + std::string(url) + "\""};
}

// The host, with an IPv6 address in its brackets, and what follows it up to the path.
bool splitHostAndPort(std::string_view authority, std::string_view& host, std::string_view& port) {
    std::size_t hostEnd = 0;
    if (!authority.empty() && authority.front() == '[') {
        // For "[::1]:8080" find gives 4, raised to 5, so the host keeps its closing bracket and
        // authority[5] is the ':'.
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos) {
            return false;
        }
        ++hostEnd;
    } else {
        // With no colon find returns npos, and min clamps it to the length, so the whole authority
        // is the host.
        hostEnd = std::min(authority.find(':'), authority.size());
    }
    host = authority.substr(0, hostEnd);
    if (hostEnd == authority.size()) {
        port = {};
        return true;
    }
    // Text after a closing bracket must begin with ':', so "[::1]x" is refused.
    if (authority[hostEnd] != ':') {
        return false;
    }
    port = authority.substr(hostEnd + 1);
    return true;
}

bool isPort(std::string_view port) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // The end check refuses trailing text such as "80a", and the range check refuses "99999". A
    // value too large for unsigned fails through the error code instead.
    return error == std::errc() && end == port.data() + port.size() && number <= 65535;
}

}  // namespace

std::variant<std::string, HttpError> serverOf(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) {
        return notValid(url);
    }
    // Starts with the scheme, in lower case; the host and port follow once they are read.
    std::string server;
    server.reserve(url.size() + 6);
    appendLowered(server, url.substr(0, schemeEnd));
    if (server != "http" && server != "https") {
        return HttpError{HttpError::BadAddress,
                         "Unsupported scheme \"" + std::string(url.substr(0, schemeEnd)) + "\" in " + std::string(url)};
    }
    const std::string_view defaultPort = server == "https" ? "443" : "80";
    std::string_view authority = url.substr(schemeEnd + 3);
    // Clamped the same way, so an address with no path, query or fragment keeps its whole
    // authority.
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
    server.append("://");
    appendLowered(server, host);
    server.push_back(':');
    server.append(!port.empty() ? port : defaultPort);
    return server;
}

}  // namespace platform

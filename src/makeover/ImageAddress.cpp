#include "makeover/ImageAddress.h"

#include "platform/net/AddressTarget.h"

namespace velorin {

namespace {

// The path is the server's text, appended unescaped: "@other:port/x" behind an address without
// a trailing "/" would turn the configured host into a user name and fetch from another host. An
// address that talks to another server than the configured one cannot be made; one that the
// client cannot read at all is left for the request to refuse.
std::optional<std::string> behindDownloadAddress(const ParameterTable& table, std::string_view path) {
    std::optional<std::string> address = addressNamed(table, "downloadImageURL");
    if (!address) {
        return std::nullopt;
    }
    const std::optional<std::string> configuredTarget = platform::addressTarget(*address);
    address->append(path);
    const std::optional<std::string> assembledTarget = platform::addressTarget(*address);
    if (configuredTarget && assembledTarget && assembledTarget != configuredTarget) {
        return std::nullopt;
    }
    return address;
}

}  // namespace

std::optional<std::string> resultImageAddress(const ParameterTable& table, std::string_view resultURL) {
    if (resultURL.empty()) {
        return std::nullopt;
    }
    return behindDownloadAddress(table, resultURL.substr(1));
}

std::optional<std::string> pathImageAddress(const ParameterTable& table, std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    return behindDownloadAddress(table, path.substr(slash));
}

}  // namespace velorin

#include "makeover/ImageAddress.h"

namespace velorin {

namespace {

std::optional<std::string> behindDownloadAddress(const ParameterTable& table, std::string_view path) {
    std::optional<std::string> address = addressNamed(table, "downloadImageURL");
    if (address) {
        address->append(path);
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

/*
 * Decodes the address the messenger opens to answer the app. The scheme must equal the app id,
 * ignoring ASCII case. The first part starting with "errCode=" must hold a whole number. The host,
 * read up to the first separator, picks a sign-in or a share response.
 */
#include "platform/clients/WeChatResponseAddress.h"

#include <charconv>

namespace platform {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view kSeparators = "/?&;#";

// Parts are scanned left to right and the first one with the key decides, so "errCode=4x" or a
// bare "errCode=" answers nothing even if a later part holds a valid code.
std::optional<int> errorCodeIn(std::string_view rest) {
    constexpr std::string_view key = "errCode=";
    std::size_t start = 0;
    // "<=" visits the part after the last separator, even an empty one. Setting start to end + 1
    // then passes the size and ends the loop.
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find_first_of(kSeparators, start), rest.size());
        const std::string_view part = rest.substr(start, end - start);
        if (part.starts_with(key)) {
            const std::string_view number = part.substr(key.size());
            int code = 0;
            const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), code);
            if (error != std::errc{} || stop != number.data() + number.size() || number.empty()) {
                return std::nullopt;
            }
            return code;
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WeChatResponse> decodeWeChatResponseAddress(std::string_view address, std::string_view appId) {
    const std::size_t schemeEnd = address.find("://");
    // An empty app id is refused first, because an address starting with "://" has an empty scheme
    // and would otherwise match it.
    if (appId.empty() || schemeEnd == std::string_view::npos || !sameIgnoringCase(address.substr(0, schemeEnd), appId)) {
        return std::nullopt;
    }
    const std::string_view rest = address.substr(schemeEnd + 3);
    const std::optional<int> errCode = errorCodeIn(rest);
    if (!errCode) {
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, rest.find_first_of(kSeparators));
    const WeChatResponseKind kind = host == "oauth" ? WeChatResponseKind::Authorization : WeChatResponseKind::SendMessage;
    return WeChatResponse{kind, *errCode};
}

}  // namespace platform

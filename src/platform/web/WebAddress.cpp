/*
 * Parses, resolves and converts web addresses as plain text, close to how browsers treat the text
 * of an href. parse splits an absolute address into a lowercased scheme, authority, path, query
 * and fragment. resolveAddress cleans a reference and returns it normalized when it parses on its
 * own; otherwise it combines its parts with those of a hierarchical base and removes dot segments.
 * The file helpers turn file addresses into local paths by percent-decoding and turn paths into
 * addresses by percent-encoding. Input that cannot be handled gives an empty optional rather than
 * an error.
 */
#include "platform/web/WebAddress.h"

#include <vector>

namespace platform {
namespace {

bool isSchemeStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeCharacter(char c) {
    return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Leading and trailing blanks go, and tabs and line breaks inside are dropped, as browsers do with
// the text of an href.
std::string cleanedReference(std::string_view text) {
    // Text that is all blanks gives an empty string.
    const auto first = text.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n\f");
    std::string cleaned;
    // Inside the text only tabs and line breaks are dropped; spaces and form feeds stay. Example:
    // " a\tb c " becomes "ab c".
    for (char c : text.substr(first, last - first + 1)) {
        if (c != '\t' && c != '\r' && c != '\n') {
            cleaned.push_back(c);
        }
    }
    return cleaned;
}

// The parts of a reference after any scheme: what WebAddress holds, for relative ones too.
struct ReferenceParts {
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// The '#' is split off first, so a '?' in a fragment stays there. Example: "//host/a?b#c?d" gives
// fragment "c?d", query "b", authority "host" and path "/a".
ReferenceParts splitReference(std::string_view rest) {
    ReferenceParts parts;
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        parts.authority = std::string(rest.substr(0, slash));
        // An authority with no slash after it leaves the path empty.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    parts.path = std::string(rest);
    return parts;
}

// Example: "/a/b/../c/./" keeps a, c and a final empty segment, giving "/a/c/". ".." at the top is
// dropped, so "/../x" gives "/x", and "/a/.." gives "/".
std::string withoutDotSegments(std::string_view path) {
    const bool absolute = path.starts_with('/');
    if (absolute) {
        path.remove_prefix(1);
    }
    std::vector<std::string_view> kept;
    bool endsInFolder = false;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const bool last = slash == std::string_view::npos;
        if (segment == ".") {
            endsInFolder = last;
        } else if (segment == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
            endsInFolder = last;
        } else {
            kept.push_back(segment);
            endsInFolder = false;
        }
        if (last) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += kept[i];
    }
    // A trailing slash is added only when the last segment was "." or ".." and some segment is
    // left.
    if (endsInFolder && !kept.empty()) {
        result += '/';
    }
    return result;
}

// Replaces everything after the base path's last slash: "/dir/page.html" with "img.png" gives
// "/dir/img.png". A base with an authority but no path gives "/img.png"; a path without any slash
// gives the reference alone.
std::string mergedPath(const WebAddress& base, const std::string& referencePath) {
    if (base.authority && base.path.empty()) {
        return "/" + referencePath;
    }
    const auto slash = base.path.rfind('/');
    return slash == std::string::npos ? referencePath : base.path.substr(0, slash + 1) + referencePath;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Example: "a%20b" gives "a b". A '%' without two hex digits after it, or "%00", makes the whole
// result empty.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

// Letters, digits and these marks are copied into file addresses as they are; every other byte is
// percent-encoded.
bool keptInFilePath(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// The text needs a ':' that is not first and a letter at the start; every scheme character must be
// a letter, digit, '+', '-' or '.'.
std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isSchemeStart(text[0])) {
        return std::nullopt;
    }
    WebAddress address;
    for (char c : text.substr(0, colon)) {
        if (!isSchemeCharacter(c)) {
            return std::nullopt;
        }
        address.scheme.push_back(lowered(c));
    }
    ReferenceParts parts = splitReference(text.substr(colon + 1));
    address.authority = std::move(parts.authority);
    address.path = std::move(parts.path);
    address.query = std::move(parts.query);
    address.fragment = std::move(parts.fragment);
    return address;
}

// For example "mailto:x" is not hierarchical, so it cannot serve as a base for relative
// references.
bool WebAddress::isHierarchical() const {
    return authority.has_value() || path.starts_with('/');
}

// Put back together in the order parse splits, so parse followed by text returns the input with
// only the scheme lowercased.
std::string WebAddress::text() const {
    std::string result = scheme + ":";
    if (authority) {
        result += "//" + *authority;
    }
    result += path;
    if (query) {
        result += "?" + *query;
    }
    if (fragment) {
        result += "#" + *fragment;
    }
    return result;
}

std::optional<std::string> resolveAddress(std::string_view base, std::string_view reference) {
    const std::string cleaned = cleanedReference(reference);
    if (auto absolute = WebAddress::parse(cleaned)) {
        if (absolute->isHierarchical()) {
            absolute->path = withoutDotSegments(absolute->path);
        }
        return absolute->text();
    }
    const auto baseAddress = WebAddress::parse(base);
    // A relative reference with a base that does not parse or is not hierarchical cannot be
    // resolved.
    if (!baseAddress || !baseAddress->isHierarchical()) {
        return std::nullopt;
    }
    const ReferenceParts parts = splitReference(cleaned);
    WebAddress target;
    target.scheme = baseAddress->scheme;
    target.fragment = parts.fragment;
    // A reference starting with "//" takes only its scheme from the base.
    if (parts.authority) {
        target.authority = parts.authority;
        target.path = withoutDotSegments(parts.path);
        target.query = parts.query;
        return target.text();
    }
    target.authority = baseAddress->authority;
    if (parts.path.empty()) {
        target.path = baseAddress->path;
        target.query = parts.query ? parts.query : baseAddress->query;
    } else {
        target.path = withoutDotSegments(parts.path.starts_with('/') ? parts.path : mergedPath(*baseAddress, parts.path));
        target.query = parts.query;
    }
    return target.text();
}

std::string addressWithoutFragment(std::string_view address) {
    // With no '#' the whole address is returned.
    return std::string(address.substr(0, address.find('#')));
}

std::optional<std::string> filePathOfAddress(std::string_view address) {
    const auto parsed = WebAddress::parse(address);
    if (!parsed || parsed->scheme != "file" || !parsed->path.starts_with('/')) {
        return std::nullopt;
    }
    if (parsed->authority && !parsed->authority->empty()) {
        std::string host;
        for (char c : *parsed->authority) {
            host.push_back(lowered(c));
        }
        if (host != "localhost") {
            return std::nullopt;
        }
    }
    // The path is returned decoded, or empty when it holds a bad escape.
    return percentDecoded(parsed->path);
}

std::string fileAddressOfPath(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : absolutePath) {
        if (keptInFilePath(c)) {
            address.push_back(static_cast<char>(c));
        } else {
            address.push_back('%');
            address.push_back(kHex[c >> 4]);
            address.push_back(kHex[c & 0xF]);
        }
    }
    return address;
}

}  // namespace platform

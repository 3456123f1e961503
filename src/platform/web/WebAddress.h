#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An absolute address split into its parts. Relative references are resolved here by our own rules
// (litehtml's helpers keep "../" segments), so that a file address always names a normalised path.
struct WebAddress {
    std::string scheme;                    // lower case, without the colon
    std::optional<std::string> authority;  // what follows "//", when the address has it
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Nothing for a text without a scheme (a relative reference) or with a malformed one.
    static std::optional<WebAddress> parse(std::string_view text);

    // Whether relative references can be resolved against it ("file:///a/b", "http://h/x"); an
    // address such as "command:startMakeUp" or "about:blank" is opaque.
    bool isHierarchical() const;
    std::string text() const;
};

// The absolute address that `reference` names when it appears in a page at `base`: dot segments
// removed and a fragment of its own kept. Nothing when the base is not absolute, or when the
// reference is relative and the base opaque. Surrounding blanks of the reference are ignored.
std::optional<std::string> resolveAddress(std::string_view base, std::string_view reference);

// The address text without its fragment, which names the same document.
std::string addressWithoutFragment(std::string_view address);

// "file:///a/b%20c" -> "/a/b c". Nothing for another scheme, a host other than "localhost", or a
// path that does not decode.
std::optional<std::string> filePathOfAddress(std::string_view address);

// An absolute path as a file address, with the bytes that would change its meaning escaped.
std::string fileAddressOfPath(std::string_view absolutePath);

}  // namespace platform

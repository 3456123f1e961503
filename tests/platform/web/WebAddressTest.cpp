/*
 * Tests WebAddress parsing and three functions. resolveAddress joins a reference to a base
 * address, filePathOfAddress decodes a local file address into a path, and fileAddressOfPath goes
 * the other way. Table cases pair each input with its expected result, and nullopt marks inputs
 * that must give no result.
 */
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/web/WebAddress.h"

namespace platform {
namespace {

struct ResolutionCase {
    const char* base;
    const char* reference;
    std::optional<std::string> resolved;
};

// Prints both the base and the reference so a failing case shows its whole input.
std::ostream& operator<<(std::ostream& out, const ResolutionCase& c) {
    return out << c.base << " + " << c.reference;
}

class AddressResolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(AddressResolution, GivesTheAbsoluteAddressTheReferenceNames) {
    EXPECT_EQ(resolveAddress(GetParam().base, GetParam().reference), GetParam().resolved);
}

// The cases show dot segments removed, with ".." stopping at the root, and spaces, tabs and
// newlines removed from the reference. A scheme-relative reference takes the base's scheme, and an
// opaque reference is kept whole. The scheme is lowercased while the host keeps its case. A base
// that is opaque or has no scheme gives no result.
INSTANTIATE_TEST_SUITE_P(
    References, AddressResolution,
    testing::Values(
        ResolutionCase{"file:///app/html/index.html", "style.css", "file:///app/html/style.css"},
        ResolutionCase{"file:///app/html/index.html", "images/hero.jpg", "file:///app/html/images/hero.jpg"},
        ResolutionCase{"file:///app/html/pages/tips.html", "../style.css", "file:///app/html/style.css"},
        ResolutionCase{"file:///app/html/pages/tips.html", "./../images/./a.png", "file:///app/html/images/a.png"},
        ResolutionCase{"file:///app/html/index.html", "../../../../etc/passwd", "file:///etc/passwd"},
        ResolutionCase{"file:///app/html/index.html", "/top.html", "file:///top.html"},
        ResolutionCase{"file:///app/html/index.html", "pages/product.html?product_device_id=iPhone",
                       "file:///app/html/pages/product.html?product_device_id=iPhone"},
        ResolutionCase{"file:///app/html/index.html?a=1", "#top", "file:///app/html/index.html?a=1#top"},
        ResolutionCase{"file:///app/html/index.html", "?b=2", "file:///app/html/index.html?b=2"},
        ResolutionCase{"file:///app/html/index.html", "  pages/\ttips.html \n", "file:///app/html/pages/tips.html"},
        ResolutionCase{"http://shop.example/a/b.html", "//cdn.example/x.png", "http://cdn.example/x.png"},
        ResolutionCase{"http://shop.example", "x.html", "http://shop.example/x.html"},
        ResolutionCase{"file:///app/html/index.html", "command:startMakeUp", "command:startMakeUp"},
        ResolutionCase{"file:///app/html/index.html", "HTTP://Shop.example/a/../b", "http://Shop.example/b"},
        ResolutionCase{"about:blank", "style.css", std::nullopt},
        ResolutionCase{"index.html", "style.css", std::nullopt}));

struct FilePathCase {
    const char* address;
    std::optional<std::string> path;
};

std::ostream& operator<<(std::ostream& out, const FilePathCase& c) {
    return out << c.address;
}

class FilePathOfAddress : public testing::TestWithParam<FilePathCase> {};

TEST_P(FilePathOfAddress, DecodesLocalFileAddressesOnly) {
    EXPECT_EQ(filePathOfAddress(GetParam().address), GetParam().path);
}

// A file address with an empty or localhost host decodes, and percent escapes become bytes, so the
// UTF-8 escapes give the Chinese file name. Query and fragment are dropped. An incomplete escape,
// an escaped zero byte, another host or another scheme gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FilePathOfAddress,
    testing::Values(FilePathCase{"file:///app/html/index.html", "/app/html/index.html"},
                    FilePathCase{"file://localhost/app/a%20b.html", "/app/a b.html"},
                    FilePathCase{"file:///app/%E9%A6%96%E9%A1%B5.html", "/app/首页.html"},
                    FilePathCase{"file:///app/page.html?product_device_id=iPhone#x", "/app/page.html"},
                    FilePathCase{"file://otherhost/app/index.html", std::nullopt},
                    FilePathCase{"file:///app/bad%2", std::nullopt},
                    FilePathCase{"file:///app/nul%00.html", std::nullopt},
                    FilePathCase{"http://shop.example/index.html", std::nullopt},
                    FilePathCase{"command:startMakeUp", std::nullopt}));

// A raw space, # or ? would change how the address splits, so they must come out escaped, and
// decoding must give back the same path.
TEST(FileAddressOfPath, EscapesWhatWouldChangeTheAddressAndComesBackUnchanged) {
    const std::string path = "/tmp/bundle 1/#首页?.html";
    const std::string address = fileAddressOfPath(path);
    EXPECT_EQ(address.find(' '), std::string::npos);
    EXPECT_EQ(address.find('#'), std::string::npos);
    EXPECT_EQ(address.find('?'), std::string::npos);
    EXPECT_EQ(filePathOfAddress(address), path);
}

// For a scheme without a hierarchical part, everything after the colon is the path and text()
// gives back the input unchanged.
TEST(WebAddress, KeepsAnOpaqueAddressWhole) {
    const auto address = WebAddress::parse("command:startMakeUp");
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->scheme, "command");
    EXPECT_EQ(address->path, "startMakeUp");
    EXPECT_FALSE(address->isHierarchical());
    EXPECT_EQ(address->text(), "command:startMakeUp");
}

}  // namespace
}  // namespace platform

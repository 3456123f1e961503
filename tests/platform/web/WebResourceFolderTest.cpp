/*
 * Tests WebResourceFolder, which is given a folder and answers whether an address may be read and
 * reads it. A fixture builds a bundle inside a temporary folder with one file in it. Beside the
 * bundle it places a secret file and a folder whose name begins like the bundle's. The tests check
 * reads inside the bundle, refusals for each way out tried, the folder of a page address, and an
 * address that is not a file.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/FileSystem.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebResourceFolder.h"
#include "support/TempDir.h"

namespace platform {
namespace {

// A bundle folder with one file inside, and beside it a folder whose name starts like the bundle's
// and a file that a page of the bundle must never read.
class BundleFolder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(createDirectories(bundle + "/images"));
        ASSERT_TRUE(createDirectories(temp.path() + "/html-private"));
        ASSERT_TRUE(writeFileAtomically(bundle + "/images/a.png", std::string_view("inside")));
        ASSERT_TRUE(writeFileAtomically(temp.file("secret.css"), std::string_view("outside")));
        ASSERT_TRUE(writeFileAtomically(temp.path() + "/html-private/b.css", std::string_view("beside")));
    }

    // Resolves a reference the way a link on the bundle's index page would, so ".." climbs out
    // exactly as it would on a page.
    std::string addressIn(const std::string& reference) const {
        return resolveAddress(fileAddressOfPath(bundle + "/index.html"), reference).value();
    }

    testsupport::TempDir temp;
    std::string bundle = temp.path() + "/html";
    // Declared after temp and bundle, so members initialise in that order and the folder receives
    // the full bundle path.
    WebResourceFolder folder = WebResourceFolder(bundle);
};

TEST_F(BundleFolder, ReadsTheFilesInsideIt) {
    const auto bytes = folder.read(addressIn("images/a.png"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "inside");
}

TEST_F(BundleFolder, RefusesEveryWayOut) {
    // A link inside the bundle pointing at the secret file: its address looks inside the bundle
    // while its target is not.
    std::filesystem::create_symlink(temp.file("secret.css"), bundle + "/link.css");
    for (const std::string& address :
         {addressIn("../secret.css"), addressIn("images/../../secret.css"), addressIn("%2e%2e/secret.css"),
          addressIn("../html-private/b.css"), addressIn("link.css"), fileAddressOfPath(temp.file("secret.css"))}) {
        EXPECT_FALSE(folder.allows(address)) << address;
        EXPECT_FALSE(folder.read(address).has_value()) << address;
    }
}

TEST_F(BundleFolder, OfAPageIsThatPagesFolder) {
    // ofPageAt takes the folder that holds the page's file.
    const WebResourceFolder ofPage = WebResourceFolder::ofPageAt(fileAddressOfPath(bundle + "/index.html"));
    EXPECT_TRUE(ofPage.allows(addressIn("images/a.png")));
    EXPECT_FALSE(ofPage.allows(addressIn("../secret.css")));
}

TEST(WebResourceFolder, OfAnAddressThatIsNoFileAllowsNothing) {
    const WebResourceFolder folder = WebResourceFolder::ofPageAt("about:blank");
    // about:blank has no file path, so the folder allows nothing, not even that address itself.
    EXPECT_FALSE(folder.allows("file:///etc/hostname"));
    EXPECT_FALSE(folder.allows("about:blank"));
}

}  // namespace
}  // namespace platform

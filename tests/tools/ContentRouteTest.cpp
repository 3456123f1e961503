/*
 * Checks the server's content route and the ContentService behind it. Each file served under
 * /content/ must equal, byte for byte, the file of that name in the content folder. Targets that
 * climb out with encoded dots, name nothing, carry a query, or name a missing file or a folder get
 * an error status instead. The route tests share one ServerUnderTest, while the last test opens
 * its own ContentService on two temporary folders joined by a symbolic link.
 */
#include "server/ContentService.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "tools/ServerUnderTest.h"

namespace servertest {
namespace {

// Reads the file whole and in binary, so a PNG compares exactly; a file that cannot be opened
// yields an empty string, which the test's non-empty check then rejects.
std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(VELORIN_SERVER_CONTENT) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ServedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ServedFile, IsTheAppsOwnBundleFileByDefault) {
    const auto answer = ServerUnderTest::shared().client().Get(std::string("/content/") + GetParam());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->body.empty());
    EXPECT_EQ(answer->body, sourceFile(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Files, ServedFile, ::testing::Values("cache.manifest", "index.html", "images/logo.png"));

struct ContentRefusal {
    const char* target;
    int status;
};

class RefusedContent : public ::testing::TestWithParam<ContentRefusal> {};

TEST_P(RefusedContent, AnswersTheErrorStatus) {
    httplib::Client client = ServerUnderTest::shared().client();
    const auto answer = client.Get(GetParam().target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, GetParam().status) << GetParam().target;
}

// Encoded dot-dot segments in either case, an empty name and a query string answer 400; a name
// that is missing, or that is a folder, answers 404.
INSTANTIATE_TEST_SUITE_P(Targets, RefusedContent,
                         ::testing::Values(ContentRefusal{"/content/%2e%2e/Parameter.plist", 400},
                                           ContentRefusal{"/content/images/%2E%2E/%2E%2E/Info.plist", 400},
                                           ContentRefusal{"/content/", 400},
                                           ContentRefusal{"/content/cache.manifest?v=2", 400},
                                           ContentRefusal{"/content/no-such-page.html", 404},
                                           ContentRefusal{"/content/images", 404}));

TEST(ContentService, NamesThatLeadOutsideThroughALinkAreRefused) {
    testsupport::TempDir outside;
    testsupport::TempDir content;
    std::ofstream(outside.file("secret.txt")) << "secret";
    std::ofstream(content.file("page.html")) << "page";
    // The link points at a folder outside the content folder, so "link/secret.txt" leads outside
    // although the name itself holds no dot-dot.
    ASSERT_EQ(::symlink(outside.path().c_str(), content.file("link").c_str()), 0);
    std::string error;
    const auto service = refserver::ContentService::open(content.path(), 1024, error);
    ASSERT_NE(service, nullptr) << error;

    // The plain page shows that ordinary names still resolve, so the refusals below are not a
    // service that refuses everything.
    EXPECT_TRUE(service->fileNamed("page.html").has_value());
    EXPECT_FALSE(service->fileNamed("link/secret.txt").has_value());
    EXPECT_FALSE(service->fileNamed("/etc/passwd").has_value());
    EXPECT_FALSE(service->fileNamed("a/../../x").has_value());
}

}  // namespace
}  // namespace servertest

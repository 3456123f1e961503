/*
 * Tests the store lookup. Over HTTP against the shared test server, an empty form POST to
 * /store/lookup must answer JSON that names the version read from the resources' Info.plist, and
 * must link to a page showing that version. Built directly, a StoreService must echo the version
 * and base URL it is given. The store version option must be judged plain or not, and server
 * creation must fail with "store version" in its error for any version that is not plain.
 */
#include "server/StoreService.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "server/ReferenceServer.h"
#include "tools/ServerUnderTest.h"

namespace servertest {
namespace {

// Reads the whole plist and takes the first CFBundleShortVersionString value with a regex. A
// missing file or key gives an empty string, which the caller asserts against.
std::string appVersionOfTheResources() {
    std::ifstream in(std::string(VELORIN_SOURCE_RESOURCES) + "/Info.plist");
    const std::string info{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::smatch match;
    const std::regex version("<key>CFBundleShortVersionString</key>\\s*<string>([^<]+)</string>");
    return std::regex_search(info, match, version) ? match[1].str() : std::string();
}

TEST(StoreLookup, AnswersAnEmptyPostWithTheAppsOwnVersionAndItsStorePage) {
    const std::string appVersion = appVersionOfTheResources();
    ASSERT_FALSE(appVersion.empty());

    // The body is empty, yet the content type is the one a form post would send.
    const auto answer = ServerUnderTest::shared().client().Post("/store/lookup", "", "application/x-www-form-urlencoded");

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const nlohmann::json lookup = jsonOf(answer);
    ASSERT_EQ(lookup["results"].size(), 1u);
    const nlohmann::json& entry = lookup["results"][0];
    EXPECT_EQ(entry["version"], appVersion);
    // The link is absolute, built from the running server's own base URL.
    EXPECT_EQ(entry["trackViewUrl"], ServerUnderTest::shared().url("/store/app"));
    EXPECT_TRUE(entry["releaseNotes"].is_string());

    // Following the link exactly as given checks that it resolves on this same server.
    const auto page = fetch(entry["trackViewUrl"].get<std::string>());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<h1>Velorin " + appVersion + "</h1>"), std::string::npos);
}

TEST(StoreLookup, AnnouncesTheVersionItIsGivenWithItsNotes) {
    // No server is needed here: the service is built from a version and a base URL alone.
    const refserver::StoreService store("2.1.0", "http://127.0.0.1:8765");

    const nlohmann::json lookup = nlohmann::json::parse(store.lookupAnswer());

    EXPECT_EQ(lookup["resultCount"], 1);
    const nlohmann::json& entry = lookup["results"][0];
    EXPECT_EQ(entry["version"], "2.1.0");
    // trackViewUrl is the base URL with /store/app appended.
    EXPECT_EQ(entry["trackViewUrl"], "http://127.0.0.1:8765/store/app");
    EXPECT_NE(entry["releaseNotes"].get<std::string>().find("2.1.0"), std::string::npos);
    EXPECT_NE(store.pageHtml().find("<h1>Velorin 2.1.0</h1>"), std::string::npos);
}

struct VersionCase {
    const char* version;
    bool plain;
};

class StoreVersionOption : public ::testing::TestWithParam<VersionCase> {};

// Only refused versions go on to ReferenceServer::create, which must return null and name the
// option in its error.
TEST_P(StoreVersionOption, IsPlainOrRefusedBeforeTheServerStarts) {
    EXPECT_EQ(refserver::StoreService::isPlainVersion(GetParam().version), GetParam().plain);
    if (!GetParam().plain) {
        refserver::ServerOptions options;
        options.storeVersion = GetParam().version;
        std::string error;
        EXPECT_EQ(refserver::ReferenceServer::create(options, error), nullptr);
        EXPECT_NE(error.find("store version"), std::string::npos) << error;
    }
}

// Accepted are a dotted number, a bare number and a hyphenated suffix. Refused are an empty
// string, markup, a quote with a brace, and a 33-character string.
INSTANTIATE_TEST_SUITE_P(Versions, StoreVersionOption,
                         ::testing::Values(VersionCase{"1.0.0", true}, VersionCase{"2", true},
                                           VersionCase{"1.3-beta", true}, VersionCase{"", false},
                                           VersionCase{"1.0 <b>", false}, VersionCase{"1.0\"}", false},
                                           VersionCase{"123456789012345678901234567890123", false}));

}  // namespace
}  // namespace servertest

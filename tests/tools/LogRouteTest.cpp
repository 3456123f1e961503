/*
 * Exercises the log upload route of the shared server under test over HTTP. It posts multipart
 * forms with or without a session cookie, then inspects the server's data folder on disk: the
 * stored file's text, its permission bits and its folder's, and the account index's count of logs.
 * All tests share one server and one data folder, so refused uploads are judged by the number of
 * stored files before and after rather than by an empty folder. A logged-in upload first creates a
 * user and logs in to get the cookie it sends.
 */
#include "server/AccountStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tools/ServerUnderTest.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// An empty cookie sends no Cookie header at all, which is how the anonymous case is made.
httplib::Result uploadLog(const std::string& cookie, const httplib::MultipartFormDataItems& items) {
    httplib::Headers headers;
    if (!cookie.empty()) {
        headers.emplace("Cookie", cookie);
    }
    return ServerUnderTest::shared().client().Post("/log/upload", headers, items);
}

fs::path logsFolder() { return fs::path(ServerUnderTest::shared().dataDir()) / "logs"; }

// Binary mode keeps the CRLF line ends that the tests compare; a missing file reads as an empty
// string.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the permission bits are kept, and a failed stat gives 0, so a missing file fails the mode
// check instead of stopping the test.
unsigned modeOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The error_code overload makes a missing logs folder count as zero files rather than throw; files
// are counted in every user's subfolder.
std::size_t storedFileCount() {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(logsFolder(), error)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

TEST(LogRoute, StoresTheFileUnderTheLoggedInUserAndAnswersItsName) {
    auto client = ServerUnderTest::shared().client();
    // The body of the new-user answer is the user id, which is also the name of the folder the log
    // must land in.
    const std::string id = client.Get("/account/applyNewUser?hw=a&sw=b")->body;
    const std::string cookie = sessionCookie(client.Get("/account/loginSystem?id=" + id));
    ASSERT_FALSE(cookie.empty());

    const auto answer = uploadLog(cookie, {{"log", "2023-01-01 10:00:00 Action:x\r\n", "202301011000.log", ""}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "202301011000.log");
    const fs::path stored = logsFolder() / id / "202301011000.log";
    EXPECT_EQ(fileText(stored), "2023-01-01 10:00:00 Action:x\r\n");
    // The file must be readable by its owner alone, and its user folder open to its owner alone.
    EXPECT_EQ(modeOf(stored), 0600u);
    EXPECT_EQ(modeOf(stored.parent_path()), 0700u);

    std::string error;
    // Opens the server's account database directly to check that the upload was also recorded
    // against the user.
    const auto index = refserver::AccountStore::open(fs::path(ServerUnderTest::shared().dataDir()) / "accounts.sqlite",
                                                     error);
    ASSERT_NE(index, nullptr) << error;
    EXPECT_EQ(index->logFileCount(id), 1u);
}

TEST(LogRoute, WithoutALoginTheFileGoesToAnonymous) {
    const auto answer = uploadLog("", {{"log", "line\r\n", "202301011001.err", ""}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "202301011001.err");
    EXPECT_EQ(fileText(logsFolder() / "anonymous" / "202301011001.err"), "line\r\n");
}

struct BadLogCase {
    const char* name;
    httplib::MultipartFormDataItems items;
};

class BadLogUpload : public ::testing::TestWithParam<BadLogCase> {};

// Counting before and after tolerates files left by other tests and catches any file written
// despite the refusal.
TEST_P(BadLogUpload, IsRefusedAndWritesNothing) {
    const std::size_t before = storedFileCount();
    const auto answer = uploadLog("", GetParam().items);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << answer->body;
    EXPECT_EQ(storedFileCount(), before);
}

// Each item is a field name, its content, a file name and a content type; names must be a
// twelve-digit stamp with .log or .err, with no path parts, in a single part called "log".
INSTANTIATE_TEST_SUITE_P(
    Forms, BadLogUpload,
    ::testing::Values(BadLogCase{"PathInTheName", {{"log", "x", "../202301011000.log", ""}}},
                      BadLogCase{"SlashInTheName", {{"log", "x", "a/202301011000.log", ""}}},
                      BadLogCase{"OtherExtension", {{"log", "x", "202301011000.txt", ""}}},
                      BadLogCase{"NotAStamp", {{"log", "x", "2023010110ab.log", ""}}},
                      BadLogCase{"NoFileName", {{"log", "x", "", ""}}},
                      BadLogCase{"OtherPartName", {{"file", "x", "202301011000.log", ""}}},
                      BadLogCase{"TwoParts", {{"log", "x", "202301011000.log", ""}, {"sex", "woman", "", ""}}}),
    [](const ::testing::TestParamInfo<BadLogCase>& info) { return std::string(info.param.name); });

// The same route with a URL-encoded body carries no file part and is refused.
TEST(LogRoute, UrlEncodedFormIsRefused) {
    const auto answer = ServerUnderTest::shared().client().Post("/log/upload", "log=x", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
}

}  // namespace
}  // namespace servertest

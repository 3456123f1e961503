/*
 * Tests the account routes of the shared server under test over HTTP, and the account store on its
 * own. Registration answers a 16-character id, and logging in with that id answers "true" and sets
 * the session cookie. Unknown ids answer "false" with no cookie, and malformed queries get 400.
 * The store test registers ids, closes the store, reopens the same file and checks that every id
 * still logs in and that its files are readable by their owner only.
 */
#include "server/AccountStore.h"

#include <sys/stat.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "tools/ServerUnderTest.h"

namespace servertest {
namespace {

// Collapses any failed or non-200 answer to an empty string, so a failure shows up as a regex
// mismatch or as a duplicate "" in the tests below.
std::string registered(httplib::Client& client) {
    const auto answer = client.Get("/account/applyNewUser?hw=x86_64&sw=6.1.0");
    return answer && answer->status == 200 ? answer->body : std::string();
}

TEST(AccountRoute, RegistrationAnswersSixteenLettersAndDigitsThatThenLogIn) {
    auto client = ServerUnderTest::shared().client();
    const std::string id = registered(client);
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Z0-9]{16}"))) << id;

    const auto login = client.Get("/account/loginSystem?id=" + id);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_EQ(login->body, "true");
    EXPECT_EQ(sessionCookie(login).rfind("VELORIN_ACCOUNT=", 0), 0u);
}

TEST(AccountRoute, EveryRegistrationGetsItsOwnId) {
    auto client = ServerUnderTest::shared().client();
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        ids.insert(registered(client));
    }
    EXPECT_EQ(ids.size(), 20u);
    // Failed registrations would all land on the one "" entry, so this checks that none failed.
    EXPECT_EQ(ids.count(""), 0u);
}

class UnknownId : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownId, IsAnsweredFalseWithoutACookie) {
    const auto login = ServerUnderTest::shared().client().Get(std::string("/account/loginSystem?id=") + GetParam());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    EXPECT_EQ(login->body, "false");
    EXPECT_FALSE(login->has_header("Set-Cookie"));
}

// Each id is refused: one has the right form but was never registered, one is short, one is empty,
// and one is percent-encoded text that must match nothing as a plain id.
INSTANTIATE_TEST_SUITE_P(Ids, UnknownId, ::testing::Values("AAAAAAAAAAAAAAAA", "ABC", "", "%27%20OR%201%3D1%20--%20AAAAA"));

class BadAccountQuery : public ::testing::TestWithParam<const char*> {};

TEST_P(BadAccountQuery, IsRefusedWith400) {
    const auto answer = ServerUnderTest::shared().client().Get(GetParam());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << answer->body;
}

// In order: sw missing, an unknown parameter, hw repeated, id missing, id repeated, an unexpected
// passwd parameter, and a very long hw value.
INSTANTIATE_TEST_SUITE_P(
    Queries, BadAccountQuery,
    ::testing::Values("/account/applyNewUser?hw=x86_64", "/account/applyNewUser?hw=a&sw=b&colour=red",
                      "/account/applyNewUser?hw=a&hw=b&sw=c", "/account/loginSystem", "/account/loginSystem?id=A&id=B",
                      "/account/loginSystem?id=AAAAAAAAAAAAAAAA&passwd=x",
                      "/account/applyNewUser?sw=1&hw="
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));

// The inner scope closes the first store before the reopen, so the ids must have reached the file.
// value_or("") turns a failed registration into an id that fails logIn below.
TEST(AccountStore, KeepsEveryIdAcrossAReopenInAFileOnlyItsUserReads) {
    testsupport::TempDir folder;
    const std::string file = folder.file("accounts.sqlite");
    std::vector<std::string> ids;
    {
        std::string error;
        const auto store = refserver::AccountStore::open(file, error);
        ASSERT_NE(store, nullptr) << error;
        for (int i = 0; i < 10; ++i) {
            ids.push_back(store->registerInstallation("x86_64", "6.1").value_or(""));
        }
    }
    std::string error;
    const auto reopened = refserver::AccountStore::open(file, error);
    ASSERT_NE(reopened, nullptr) << error;
    for (const std::string& id : ids) {
        EXPECT_TRUE(reopened->logIn(id)) << id;
    }
    EXPECT_FALSE(reopened->logIn("ZZZZZZZZZZZZZZZZ"));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The -wal file must exist beside the database, and it is held to the same 0600 mode.
    ASSERT_EQ(::stat((file + "-wal").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace servertest

/*
 * Tests the home screen's start-up account exchange against the reference peers and against
 * scripted servers. A first run registers and stores a 16-character id. A later run logs in, and
 * after the login it uploads the earlier minute log files. A refused id gets four logins and then
 * one registration, and network failures stop after four requests. After a makeover the logs are
 * sent with no account request, and query values are percent-encoded. The AccountScript cases
 * drive a ScriptedAccountServer and compare the order of R and L requests, the stored id, and
 * whether a log sender exists afterwards.
 */
#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HomeScreenTestSupport.h"
#include "diagnostics/LogWithJson.h"
#include "identity/DeviceInfo.h"
#include "platform/device/UIDevice.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/net/FormEncoding.h"
#include "support/LoopbackServer.h"

namespace velorin {
namespace {

std::string recordValue(const platform::SharedMap& record, const char* key) {
    const std::string* text = record ? record->get(key).text() : nullptr;
    return text != nullptr ? *text : "<none>";
}

// The account requests among the peers' requests: "R" for a registration, "L" for a login.
std::string accountSequence(const std::vector<std::string>& targets) {
    std::string sequence;
    for (const std::string& target : targets) {
        // Matching is by prefix, so query strings don't matter and other targets add nothing. For
        // example, registration, log upload and login targets give "RL".
        if (target.starts_with("/account/applyNewUser")) {
            sequence += 'R';
        } else if (target.starts_with("/account/loginSystem")) {
            sequence += 'L';
        }
    }
    return sequence;
}

std::size_t countWith(const std::vector<std::string>& lines, const std::string& text) {
    // Counts lines that contain the text anywhere, not lines equal to it.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

class HomeLogin : public hometest::HomeScreenTest {
protected:
    // Names the log file of the minute that lies the given number of minutes from the manual
    // clock's time, as yyyyMMddHHmm plus ".log". minuteFile(-3) names the file of three minutes
    // earlier.
    std::string minuteFile(int minutesFromNow) const {
        return platform::formatLocalTime("yyyyMMddHHmm", clock->now() + 60.0 * minutesFromNow) + ".log";
    }

    void writeLog(const std::string& name) {
        // The folder is created first, because a fresh data root may not have it yet.
        ASSERT_TRUE(platform::createDirectories(LogWithJson::logFolder()));
        ASSERT_TRUE(platform::writeFileAtomically(LogWithJson::logFolder() + "/" + name, "line of " + name + "\r\n"));
    }

    bool logExists(const std::string& name) const {
        return platform::fileExists(LogWithJson::logFolder() + "/" + name);
    }
};

TEST_F(HomeLogin, FirstRunRegistersAndStoresTheIdAndTheNextRunLogsInAndSendsTheLogs) {
    launchHome();

    const std::string id = DeviceInfo::getUUID();
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(accountSequence(peers->requests()), "R");
    const platform::SharedMap record = delegate->deviceInfo();
    EXPECT_EQ(recordValue(record, "UUID"), id);
    EXPECT_EQ(recordValue(record, "deviceType"), DeviceInfo::deviceString());
    EXPECT_EQ(recordValue(record, "systemVersion"), platform::UIDevice::currentDevice().systemVersion());
    EXPECT_EQ(recordValue(record, "appVersion"), "1.0.0");
    // After the first run there is no log sender: registering alone starts no log upload.
    EXPECT_EQ(home()->sendLog(), nullptr);

    const std::string earlier = minuteFile(-3);
    const std::string current = minuteFile(0);
    writeLog(earlier);
    writeLog(current);
    launchAgain();
    // The earlier file's removal marks the upload as done.
    ASSERT_TRUE(appsupport::runMainLoopUntil([&] { return !logExists(earlier); }));

    EXPECT_EQ(accountSequence(peers->requests()), "RL");
    // The bundle check runs beside the login and may reach the server at any time.
    const std::vector<std::string> requests = peers->requests();
    const auto login = std::find_if(requests.begin(), requests.end(),
                                    [](const std::string& target) { return target.starts_with("/account/loginSystem"); });
    // Counting from the login onward shows that exactly one upload follows the login.
    EXPECT_EQ(std::count_if(login, requests.end(),
                            [](const std::string& target) { return target.starts_with("/log/upload"); }),
              1);
    // Only the earlier minute's file reaches the server, and the current minute's file stays on
    // disk.
    EXPECT_EQ(peers->storedLogs(id), std::vector<std::string>{earlier});
    EXPECT_TRUE(logExists(current));
    // The second run keeps the same id in the device record.
    EXPECT_EQ(recordValue(delegate->deviceInfo(), "UUID"), id);
}

TEST_F(HomeLogin, IdTheServerRefusesGoesFourLoginsThenOneRegistration) {
    // Storing an id before launch makes the first account request a login, and the peers refuse
    // this one.
    DeviceInfo::writeUUID("ZZZZZZZZZZZZZZZZ");
    launchHome();

    // Four logins, then a single registration, whose new id replaces the stored one.
    EXPECT_EQ(accountSequence(peers->requests()), "LLLLR");
    const std::string id = DeviceInfo::getUUID();
    EXPECT_NE(id, "ZZZZZZZZZZZZZZZZ");
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(recordValue(delegate->deviceInfo(), "UUID"), id);
}

TEST_F(HomeLogin, NetworkFailuresStopAfterFourRequests) {
    // Every exchange goes to a loopback base that the test expects to refuse connections.
    useResources({}, "http://127.0.0.1:9");
    platform::SystemLogCapture log;
    ASSERT_TRUE(launch());
    // Waits for the fourth failure line, then settles so that any further attempt would have its
    // chance to show up.
    ASSERT_TRUE(appsupport::runMainLoopUntil([&] { return countWith(log.lines(), "NetConnectionFailed:") == 4; }));
    settle();

    EXPECT_EQ(countWith(log.lines(), "NetConnectionFailed:"), 4u);
    EXPECT_EQ(countWith(log.lines(), "new user!"), 4u);
    // The retry counter reads 3 after the four attempts, the request has ended, and no id is
    // stored.
    EXPECT_EQ(home()->tryLogin(), 3);
    EXPECT_TRUE(home()->accountRequest()->isFinished());
    EXPECT_EQ(DeviceInfo::getUUID(), "");
}

TEST_F(HomeLogin, HomeScreenAfterAMakeoverSendsTheLogsInsteadOfLoggingIn) {
    const std::string earlier = minuteFile(-2);
    writeLog(earlier);
    // The makeover flag, set before launch, makes the home screen send logs without registering or
    // logging in.
    delegate->setReMakeUpFlag(true);
    ASSERT_TRUE(launch());
    ASSERT_TRUE(appsupport::runMainLoopUntil([&] { return !logExists(earlier); }));

    EXPECT_EQ(accountSequence(peers->requests()), "");
    EXPECT_NE(home()->sendLog(), nullptr);
}

TEST_F(HomeLogin, QueryValuesArePercentEncoded) {
    // The blank, ampersand and equals sign must be encoded, or the ampersand and equals sign would
    // split the query.
    platform::UIDevice::currentDevice().setSystemVersion("10.3 beta&x=1");
    launchHome();

    const std::vector<std::string> requests = peers->requests();
    const auto registration = std::find_if(requests.begin(), requests.end(), [](const std::string& target) {
        return target.starts_with("/account/applyNewUser");
    });
    ASSERT_NE(registration, requests.end());
    // The blank becomes %20, & becomes %26 and = becomes %3D.
    EXPECT_EQ(*registration, "/account/applyNewUser?hw=" + platform::percentEncode(DeviceInfo::deviceString()) +
                                 "&sw=10.3%20beta%26x%3D1");
    EXPECT_EQ(DeviceInfo::getUUID().size(), 16u);
}

// An account server that answers from a script: each registration and login takes the next answer
// of its list (the last one again once the list is used up).
class ScriptedAccountServer {
public:
    using Answer = std::pair<int, std::string>;

    // Both handlers are registered before start, so no request can arrive before they exist.
    ScriptedAccountServer(std::vector<Answer> registrations, std::vector<Answer> logins)
        : registrations_(registrations.begin(), registrations.end()), logins_(logins.begin(), logins.end()) {
        loopback_.server().Get("/account/applyNewUser", [this](const httplib::Request&, httplib::Response& response) {
            answer('R', registrations_, response);
        });
        loopback_.server().Get("/account/loginSystem", [this](const httplib::Request&, httplib::Response& response) {
            answer('L', logins_, response);
        });
        loopback_.start();
    }

    std::string base() const { return loopback_.url(); }
    std::string sequence() const {
        const std::lock_guard lock(mutex_);
        return sequence_;
    }

private:
    // Runs on a server thread, which is why it shares the lock with sequence(). The last answer is
    // kept once it is the only one left, so logins {500, 500, "false"} answer 500, 500, "false",
    // "false" and so on.
    void answer(char kind, std::deque<Answer>& answers, httplib::Response& response) {
        const std::lock_guard lock(mutex_);
        sequence_ += kind;
        const Answer next = answers.front();
        if (answers.size() > 1) {
            answers.pop_front();
        }
        response.status = next.first;
        response.set_content(next.second, "text/plain");
    }

    mutable std::mutex mutex_;
    std::deque<Answer> registrations_;
    std::deque<Answer> logins_;
    std::string sequence_;
    testsupport::LoopbackServer loopback_;
};

// storedId is written before launch, and nullopt stores nothing, so the first request is a
// registration. sequence is the expected R and L order, idAfterwards the stored id at the end, and
// loggedIn whether a log sender exists.
struct ScriptCase {
    const char* name;
    std::optional<std::string> storedId;
    std::vector<ScriptedAccountServer::Answer> registrations;
    std::vector<ScriptedAccountServer::Answer> logins;
    const char* sequence;
    const char* idAfterwards;
    bool loggedIn;
};

class AccountScript : public HomeLogin, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(AccountScript, FollowsTheRetryRulesWithOneSharedCounter) {
    // The server is built before useResources so that its base can go into the copied
    // configuration.
    ScriptedAccountServer server(GetParam().registrations, GetParam().logins);
    useResources({}, server.base());
    if (GetParam().storedId) {
        DeviceInfo::writeUUID(*GetParam().storedId);
    }
    launchHome();

    EXPECT_EQ(server.sequence(), GetParam().sequence);
    EXPECT_EQ(DeviceInfo::getUUID(), GetParam().idAfterwards);
    EXPECT_EQ(home()->sendLog() != nullptr, GetParam().loggedIn);
}

constexpr const char* kStored = "STOREDID00000001";
constexpr const char* kIssued = "ISSUEDID00000002";

// Wrong-length ids and ids with a line end are rejected, giving four registrations and no stored
// id. TwoFailuresThenRefusals gives LLLLR, so failures and refusals share one count of four
// logins. A 503 on that registration keeps the stored id. Only the exact body "false" refuses:
// "False", "false " and "" all log in.
INSTANTIATE_TEST_SUITE_P(
    Scripts, AccountScript,
    ::testing::Values(
        ScriptCase{"Status500OnEveryLogin", kStored, {{200, kIssued}}, {{500, ""}}, "LLLL", kStored, false},
        ScriptCase{"RegistrationOfTheWrongLength", std::nullopt, {{200, "ABC"}}, {{200, "true"}}, "RRRR", "", false},
        ScriptCase{"IdFollowedByALineEnd", std::nullopt, {{200, std::string(kIssued) + "\n"}}, {{200, "true"}}, "RRRR",
                   "", false},
        ScriptCase{"RegistrationThenNothingMore", std::nullopt, {{200, kIssued}}, {{200, "true"}}, "R", kIssued, false},
        ScriptCase{"TwoFailuresThenRefusals", kStored, {{200, kIssued}},
                   {{500, ""}, {500, ""}, {200, "false"}}, "LLLLR", kIssued, false},
        ScriptCase{"FailedRegistrationAfterRefusalsEnds", kStored, {{503, ""}}, {{200, "false"}}, "LLLLR", kStored,
                   false},
        ScriptCase{"CapitalFalseLogsIn", kStored, {{200, kIssued}}, {{200, "False"}}, "L", kStored, true},
        ScriptCase{"FalseWithABlankLogsIn", kStored, {{200, kIssued}}, {{200, "false "}}, "L", kStored, true},
        ScriptCase{"EmptyAnswerLogsIn", kStored, {{200, kIssued}}, {{200, ""}}, "L", kStored, true}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin

/*
 * Tests SendLogFile, which uploads the log files of minutes before the current one to a loopback
 * log server and deletes the file that the server's answer names. Each test gets fresh data and
 * resources configured to reach LogServer, then starts an upload. It runs the main loop with
 * waitFor until the expected system-log lines or file changes appear. By default LogServer records
 * every multipart part and answers with the uploaded file name, which is what makes the uploader
 * delete that file.
 */
#include "diagnostics/SendLogFile.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appsupport/AppTestData.h"
#include "diagnostics/LogWithJson.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "support/LoopbackServer.h"
#include "support/ReceivedParts.h"

namespace velorin {
namespace {

// The log server: it keeps every uploaded part and answers with what `answerFor` makes of the
// uploaded file's name (the name itself unless told otherwise).
class LogServer {
public:
    LogServer() {
        // The handler runs on the server's thread, so received_ and answerFor_ are only touched
        // under mutex_.
        loopback_.server().Post("/log/upload", [this](const httplib::Request&, httplib::Response& response,
                                                      const httplib::ContentReader& read) {
            const std::vector<testsupport::ReceivedPart> parts = testsupport::readMultipartParts(read);
            const std::lock_guard lock(mutex_);
            received_.insert(received_.end(), parts.begin(), parts.end());
            // A request with no parts gets the answer made for an empty name.
            response.set_content(answerFor_(parts.empty() ? std::string() : parts.front().fileName), "text/plain");
        });
        loopback_.start();
    }

    std::string base() const { return loopback_.url(); }
    void answerWith(std::function<std::string(const std::string&)> answer) {
        const std::lock_guard lock(mutex_);
        answerFor_ = std::move(answer);
    }
    std::vector<testsupport::ReceivedPart> received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<testsupport::ReceivedPart> received_;
    std::function<std::string(const std::string&)> answerFor_ = [](const std::string& name) { return name; };
    testsupport::LoopbackServer loopback_;
};

// This counts lines that contain the text at least once, not the number of occurrences.
std::size_t linesWith(const platform::SystemLogCapture& log, const std::string& text) {
    const std::vector<std::string> lines = log.lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// These texts are matched as substrings of system-log lines. The tests expect one kSent line per
// file sent, one kFailed line per failed upload, and a kRefused line when an answer names no file
// of the log folder.
constexpr const char* kSent = "1个日志文件发送成功";
constexpr const char* kFailed = "1个日志文件发送失败？？？？？？？？？？";
constexpr const char* kRefused = "names no file of the log folder";

class LogUpload : public appsupport::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        // The resources must point at this fixture's server before any upload starts, and the
        // fixture keeps them alive until teardown.
        resources_ = std::make_unique<appsupport::ResourcesFor>(server.base());
        useResources(resources_->path());
    }

    // The name of the log file of the minute `minutesFromNow` away.
    std::string minuteFile(int minutesFromNow) const {
        // With the manual clock, -1 gives the previous minute's name and 0 the name an upload must
        // leave alone.
        return platform::formatLocalTime("yyyyMMddHHmm", clock->now() + 60.0 * minutesFromNow) + ".log";
    }

    std::string write(const std::string& name, const std::string& text = "") {
        EXPECT_TRUE(platform::createDirectories(LogWithJson::logFolder()));
        // The default text is a fixed stamped line naming the file, so each upload can be matched
        // to its file by content.
        const std::string contents = text.empty() ? "2016-03-10 14:05:09 Action:" + name + "\r\n" : text;
        EXPECT_TRUE(platform::writeFileAtomically(logPath(name), contents));
        return contents;
    }

    static std::string logPath(const std::string& name) { return LogWithJson::logFolder() + "/" + name; }

    void startUpload() {
        // Each call makes a new uploader and drops the fixture's hold on the previous one.
        uploader = std::make_shared<SendLogFile>();
        uploader->sendLogFileStart();
    }

    // Starts an upload that should send nothing, then one of a single earlier file, and answers
    // whether that file was the only one that reached the server.
    bool sendsNothingElse() {
        startUpload();
        // The marker is thirty minutes back, so the second upload must send it. Deletion only
        // follows the server's answer, so once the marker is gone its part has been received.
        const std::string marker = minuteFile(-30);
        write(marker);
        startUpload();
        if (!waitFor([&] { return !platform::fileExists(logPath(marker)); })) {
            return false;
        }
        const auto parts = server.received();
        // Any second part would have come from the first upload, which should have sent nothing.
        return parts.size() == 1 && parts.front().fileName == marker;
    }

    LogServer server;
    platform::SystemLogCapture log;
    std::shared_ptr<SendLogFile> uploader;

private:
    std::unique_ptr<appsupport::ResourcesFor> resources_;
};

TEST_F(LogUpload, EarlierMinutesAreSentAndDeletedWhileTheCurrentAndAFutureOneStay) {
    std::map<std::string, std::string> expected;
    // 600 minutes is ten hours back, far from the current minute.
    std::vector<std::string> earlier{minuteFile(-1), minuteFile(-2), minuteFile(-600)};
    for (const std::string& name : earlier) {
        expected[name] = write(name);
    }
    // The current minute and the next one are not earlier than now, so both must stay.
    write(minuteFile(0));
    write(minuteFile(1));

    startUpload();
    ASSERT_TRUE(waitFor([&] { return linesWith(log, kSent) == 3; }));
    for (const std::string& name : earlier) {
        EXPECT_FALSE(platform::fileExists(logPath(name))) << name;
    }
    EXPECT_TRUE(platform::fileExists(logPath(minuteFile(0))));
    EXPECT_TRUE(platform::fileExists(logPath(minuteFile(1))));
    const std::vector<testsupport::ReceivedPart> received = server.received();
    ASSERT_EQ(received.size(), 3u);
    for (const testsupport::ReceivedPart& part : received) {
        EXPECT_EQ(part.name, "log");
        // Each received file must be one of the three and arrive once; erasing it after the check
        // catches a duplicate.
        ASSERT_EQ(expected.count(part.fileName), 1u) << part;
        EXPECT_EQ(part.content, expected[part.fileName]);
        expected.erase(part.fileName);
    }
}

struct QuietCase {
    const char* name;
    std::vector<std::string> files;
};

class NothingToSend : public LogUpload, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(NothingToSend, StartsNoRequest) {
    // "<empty folder>" creates the log folder with no files in it, and "<current>" is replaced by
    // the current minute's name.
    if (GetParam().files.size() == 1 && GetParam().files.front() == "<empty folder>") {
        ASSERT_TRUE(platform::createDirectories(LogWithJson::logFolder()));
    } else {
        for (const std::string& name : GetParam().files) {
            write(name == "<current>" ? minuteFile(0) : name);
        }
    }
    EXPECT_TRUE(sendsNothingElse());
}

// "2016.log" is too short to hold a twelve-character minute, so it is never sent.
INSTANTIATE_TEST_SUITE_P(Folders, NothingToSend,
                         ::testing::Values(QuietCase{"NoFolder", {}}, QuietCase{"EmptyFolder", {"<empty folder>"}},
                                           QuietCase{"OnlyTheCurrentMinute", {"<current>"}},
                                           QuietCase{"NameTooShortForAStamp", {"2016.log"}}),
                         [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

TEST_F(LogUpload, FailedUploadKeepsTheFileAndLogsOnce) {
    // Port 9 on loopback serves as an address that gets no answer. useResources replaces the
    // fixture's resources for this test only, and `unreachable` lives until the test ends.
    const appsupport::ResourcesFor unreachable("http://127.0.0.1:9");
    useResources(unreachable.path());
    const std::string name = minuteFile(-5);
    write(name);

    startUpload();
    ASSERT_TRUE(waitFor([&] { return linesWith(log, kFailed) == 1; }));
    EXPECT_TRUE(platform::fileExists(logPath(name)));
}

class HostileAnswer : public LogUpload, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileAnswer, DeletesNothingAndLogsOneLine) {
    const std::string outside = platform::AppFolders::documents() + "/outside.txt";
    ASSERT_TRUE(platform::createDirectories(LogWithJson::logFolder() + "/sub"));
    ASSERT_TRUE(platform::writeFileAtomically(outside, "keep"));
    const std::string name = minuteFile(-5);
    write(name);
    server.answerWith([answer = std::string(GetParam())](const std::string&) { return answer; });

    startUpload();
    // Every answer in this suite must give exactly one kRefused line and delete nothing. The
    // answers cover a path outside the folder, an absolute path, an empty name, ".", "..", a
    // subfolder, a file inside it, and a path that climbs out and back.
    ASSERT_TRUE(waitFor([&] { return linesWith(log, kRefused) == 1; }));
    EXPECT_TRUE(platform::fileExists(logPath(name)));
    EXPECT_TRUE(platform::fileExists(outside));
    EXPECT_TRUE(platform::isDirectory(LogWithJson::logFolder() + "/sub"));
    EXPECT_EQ(linesWith(log, kSent), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileAnswer,
                         ::testing::Values("../outside.txt", "/etc/hostname", "", ".", "..", "sub", "sub/x.log",
                                           "../Log/../outside.txt"));

// An uploader that counts the answers it has handled.
class CountingUploader : public SendLogFile {
public:
    // Counting after the base handling lets a test wait for an answer that writes no system-log
    // line.
    void requestFinished(platform::HttpRequest& request) override {
        SendLogFile::requestFinished(request);
        ++answered;
    }
    int answered = 0;
};

TEST_F(LogUpload, AnswerWithALineEndNamesNoFileSoNothingIsDeletedOrLogged) {
    const std::string name = minuteFile(-5);
    write(name);
    // The added "\n" is not trimmed, so the answer names no file, yet the uploader neither refuses
    // it nor logs a send.
    server.answerWith([](const std::string& sent) { return sent + "\n"; });

    const auto counting = std::make_shared<CountingUploader>();
    counting->sendLogFileStart();
    ASSERT_TRUE(waitFor([&] { return counting->answered == 1; }));
    EXPECT_TRUE(platform::fileExists(logPath(name)));
    EXPECT_EQ(linesWith(log, kRefused), 0u);
    EXPECT_EQ(linesWith(log, kSent), 0u);
}

TEST_F(LogUpload, AnswerNamingAnotherFileOfTheFolderDeletesThatOne) {
    const std::string sent = minuteFile(-5);
    const std::string other = minuteFile(3);
    write(sent);
    write(other);
    server.answerWith([other](const std::string&) { return other; });

    // Deletion follows the answer, not the upload. The sent file stays, and the file three minutes
    // ahead, which is never sent, is deleted.
    startUpload();
    ASSERT_TRUE(waitFor([&] { return linesWith(log, kSent) == 1; }));
    EXPECT_TRUE(platform::fileExists(logPath(sent)));
    EXPECT_FALSE(platform::fileExists(logPath(other)));
}

struct MinuteCase {
    const char* name;
    std::optional<double> minute;
};

class MinuteOfName : public ::testing::TestWithParam<MinuteCase> {};

TEST_P(MinuteOfName, IsTheNumberItsFirstTwelveCharactersStartWith) {
    EXPECT_EQ(SendLogFile::minuteOfName(GetParam().name), GetParam().minute);
}

// minuteOfName reads the leading digits of the first twelve characters. "2016abcdefgh.log" gives
// 2016, twelve letters give 0 and digits past the twelfth are ignored; a name shorter than twelve
// characters gives nullopt, and the extension plays no part.
INSTANTIATE_TEST_SUITE_P(Names, MinuteOfName,
                         ::testing::Values(MinuteCase{"201603101405.log", 201603101405.0},
                                           MinuteCase{"201603101405.err", 201603101405.0},
                                           MinuteCase{"2016abcdefgh.log", 2016.0}, MinuteCase{"abcdefghijkl", 0.0},
                                           MinuteCase{"2016031014059999.log", 201603101405.0},
                                           MinuteCase{"2016.log", std::nullopt}));

}  // namespace
}  // namespace velorin

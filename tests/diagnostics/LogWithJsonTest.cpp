/*
 * Tests the action log. Each call writes "yyyy-MM-dd HH:mm:ss <message>\r\n" in local time to a
 * file named for its minute, yyyyMMddHHmm.log, in Documents/Log under the current data root.
 * Exception records go to the minute's .err file. The fixture fixes the zone to UTC, points the
 * data root at a fresh temp folder and installs a manual clock at kMarchTenth, so names and stamps
 * are predictable; TearDown puts the system clock back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "diagnostics/LogWithJson.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

// 2016-03-10 14:05:09 UTC.
constexpr platform::TimePoint kMarchTenth = 1457618709.0;

class ActionLog : public testing::Test {
protected:
    void SetUp() override {
        // The zone is read again for each line (see the time zone test), so setting it here fixes
        // every stamp to UTC.
        setenv("TZ", "UTC0", 1);
        platform::AppFolders::setDataRoot(dataRoot_.path());
        platform::installClock(clock_);
    }
    void TearDown() override {
        platform::installClock(std::make_shared<platform::SystemClock>());
        unsetenv("TZ");
    }

    std::string logFile(const std::string& name) const { return LogWithJson::logFolder() + "/" + name; }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TempDir dataRoot_;
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>(kMarchTenth);
};

TEST_F(ActionLog, FirstLineCreatesFolderAndFileThenSameMinuteAppends) {
    ASSERT_FALSE(platform::fileExists(LogWithJson::logFolder()));
    LogWithJson::actionToLog("Action:nextBtnPressed:");
    EXPECT_EQ(contents(logFile("201603101405.log")), "2016-03-10 14:05:09 Action:nextBtnPressed:\r\n");

    // 14:05:09 plus 30 s is 14:05:39, still the same minute, so the line is appended to the same
    // file.
    clock_->advanceBy(30);
    LogWithJson::actionToLog("Page:ViewController");
    EXPECT_EQ(contents(logFile("201603101405.log")),
              "2016-03-10 14:05:09 Action:nextBtnPressed:\r\n2016-03-10 14:05:39 Page:ViewController\r\n");
}

TEST_F(ActionLog, NextMinuteStartsANewFile) {
    LogWithJson::actionToLog("State:BecomeActive");
    // 14:05:09 plus 51 s is exactly 14:06:00, the first second of the next minute, so a second
    // file begins.
    clock_->advanceBy(51);
    LogWithJson::actionToLog("State:EnterBackGround");
    EXPECT_EQ(contents(logFile("201603101405.log")), "2016-03-10 14:05:09 State:BecomeActive\r\n");
    EXPECT_EQ(contents(logFile("201603101406.log")), "2016-03-10 14:06:00 State:EnterBackGround\r\n");
    auto names = platform::listDirectory(LogWithJson::logFolder());
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), 2u);
    for (const std::string& name : *names) {
        // Twelve digits for the minute plus ".log" make 16 characters.
        EXPECT_EQ(name.size(), 16u) << name;
    }
}

TEST_F(ActionLog, MessageIsWrittenUnchangedWithOneLineEndAdded) {
    // Format specifiers, embedded line ends and non-ASCII text must all pass through verbatim.
    const std::string message = "PictureID:%@ %d 100%\n第二行\r\n眉形";
    LogWithJson::actionToLog(message);
    EXPECT_EQ(contents(logFile("201603101405.log")), "2016-03-10 14:05:09 " + message + "\r\n");
}

TEST_F(ActionLog, TimeZoneChangeTakesEffectOnTheNextLine) {
    LogWithJson::actionToLog("before");
    // CST-8 is eight hours east of UTC, so 14:05 UTC becomes 22:05 in both the file name and the
    // stamp.
    setenv("TZ", "CST-8", 1);
    LogWithJson::actionToLog("after");
    EXPECT_EQ(contents(logFile("201603101405.log")), "2016-03-10 14:05:09 before\r\n");
    EXPECT_EQ(contents(logFile("201603102205.log")), "2016-03-10 22:05:09 after\r\n");
}

TEST_F(ActionLog, FolderThatCannotBeCreatedIsReportedAndTheLineIsLost) {
    // A plain file where the documents folder should be makes the folder impossible to create.
    ASSERT_TRUE(platform::writeFileAtomically(dataRoot_.file("Documents"), std::string_view("in the way")));
    platform::SystemLogCapture systemLog;
    LogWithJson::actionToLog("Action:lost:");
    ASSERT_EQ(systemLog.lines().size(), 1u);
    // rfind at position 0 checks that the only system-log line begins with "error = ".
    EXPECT_EQ(systemLog.lines()[0].rfind("error = ", 0), 0u) << systemLog.lines()[0];
    EXPECT_FALSE(platform::fileExists(logFile("201603101405.log")));
}

TEST_F(ActionLog, FolderRemovedBetweenTwoLinesIsMadeAgainForTheSecond) {
    LogWithJson::actionToLog("Action:first:");
    ASSERT_TRUE(platform::removeItem(LogWithJson::logFolder()));

    clock_->advanceBy(10);
    LogWithJson::actionToLog("Action:second:");

    // 14:05:09 plus 10 s stays in the same minute, yet the recreated file holds only the second
    // line, because the first went away with the removed folder.
    EXPECT_EQ(contents(logFile("201603101405.log")), "2016-03-10 14:05:19 Action:second:\r\n");
}

TEST_F(ActionLog, LinesOfAnotherDataRootGoToThatRootsFolder) {
    LogWithJson::actionToLog("Action:first:");
    testsupport::TempDir otherRoot;
    platform::AppFolders::setDataRoot(otherRoot.path());

    LogWithJson::actionToLog("Action:second:");

    // The folder follows the data root at each call, so the same minute's file exists in both
    // roots, each holding one line.
    EXPECT_EQ(contents(otherRoot.path() + "/Documents/Log/201603101405.log"), "2016-03-10 14:05:09 Action:second:\r\n");
    EXPECT_EQ(contents(dataRoot_.path() + "/Documents/Log/201603101405.log"), "2016-03-10 14:05:09 Action:first:\r\n");
}

TEST_F(ActionLog, ExceptionRecordGoesToTheMinutesErrFile) {
    LogWithJson::exceptionToLog({"NSRangeException", "index 3 beyond bounds", {"0 Velorin main", "1 libc start"}});
    LogWithJson::exceptionToLog({"Other", "no symbols", {}});
    // Each record is a stamped header, Name and Reason lines, the symbols between start and end
    // markers, and a blank line. An empty symbol list still writes both markers, and both records
    // share the minute's file.
    EXPECT_EQ(contents(logFile("201603101405.err")),
              "2016-03-10 14:05:09 ->[Uncaught Exception]\r\nName:NSRangeException\r\n"
              "Reason:index 3 beyond bounds\r\n[Fe Symbols Start]\r\n0 Velorin main\r\n1 libc start\r\n"
              "[Fe Symbols End]\r\n\r\n"
              "2016-03-10 14:05:09 ->[Uncaught Exception]\r\nName:Other\r\nReason:no symbols\r\n"
              "[Fe Symbols Start]\r\n[Fe Symbols End]\r\n\r\n");
}

TEST_F(ActionLog, RedirectSendsBothStandardStreamsToTheDocumentsFile) {
    const std::string documents = platform::AppFolders::documents();
    ASSERT_TRUE(platform::createDirectories(documents));
    ASSERT_TRUE(platform::writeFileAtomically(documents + "/dr.log", std::string_view("old run\n")));
    // EXPECT_EXIT runs the block in a child process, so redirecting the streams leaves the test
    // runner's own output alone.
    EXPECT_EXIT(
        {
            LogWithJson().redirectNSlogToDocumentFolder();
            std::fputs("to stdout\n", stdout);
            std::fflush(stdout);
            std::fputs("to stderr\n", stderr);
            std::fflush(stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The old contents are gone, so the redirect starts the file afresh, and stdout and stderr
    // land in it in the order they were written.
    EXPECT_EQ(contents(documents + "/dr.log"), "to stdout\nto stderr\n");
}

}  // namespace
}  // namespace velorin

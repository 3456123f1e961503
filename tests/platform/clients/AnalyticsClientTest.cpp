/*
 * Checks AnalyticsClient, which appends one JSON line per call to a journal file. The lines cover
 * a start, setting switches, page begin and end with the time spent, and named events, each
 * stamped with the installed clock's time. Calls made before start are dropped with a log line,
 * and a size limit trims the oldest lines. The fixture installs a manual clock in SetUp so that
 * times are exact and can be advanced by hand, and removes it in TearDown.
 */
#include "platform/clients/AnalyticsClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

using platform::AnalyticsClient;
using platform::Map;
using platform::Value;

namespace {

// A fixed starting time for the manual clock, so journaled times can be compared exactly.
constexpr double kStart = 1'700'000'000.0;

class Analytics : public testing::Test {
protected:
    void SetUp() override { platform::installClock(clock); }
    void TearDown() override { platform::installClock(nullptr); }

    // Reads the lines back from the file, so each check sees what was actually written.
    std::vector<Value> lines() const { return client.journal().entries(); }

    testsupport::TempDir dir;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(kStart);
    AnalyticsClient client{dir.file("Caches/Analytics/journal.jsonl")};
};

TEST_F(Analytics, StartAndSwitchesAreJournaledInOrder) {
    client.start("5f9bce359a74399adb847427", 1, "App Store");
    client.setBackgroundSending(false);
    client.setEncryptedReports(true);

    const std::vector<Value> expected{
        Map{{"time", kStart}, {"type", "start"}, {"appKey", "5f9bce359a74399adb847427"}, {"reportPolicy", 1},
            {"channel", "App Store"}},
        Map{{"time", kStart}, {"type", "setting"}, {"backgroundSending", false}},
        Map{{"time", kStart}, {"type", "setting"}, {"encryptedReports", true}},
    };
    // There is one line per call, in call order, each with the clock's time. The key, policy and
    // channel are copied from start.
    EXPECT_EQ(lines(), expected);
}

TEST_F(Analytics, PageEndCarriesTheTimeSpentSinceItsBegin) {
    client.start("key", 1, "App Store");
    client.beginPage("PageFive");
    clock->advanceBy(12.5);
    client.endPage("PageFive");

    const std::vector<Value> journal = lines();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1], Value(Map{{"time", kStart}, {"type", "pageBegin"}, {"page", "PageFive"}}));
    // secondsSpent is the end time less the begin time: (kStart + 12.5) − kStart = 12.5.
    EXPECT_EQ(journal[2],
              Value(Map{{"time", kStart + 12.5}, {"type", "pageEnd"}, {"page", "PageFive"}, {"secondsSpent", 12.5}}));
}

TEST_F(Analytics, PagesAreTimedEachOnItsOwn) {
    client.start("key", 1, "App Store");
    client.beginPage("PageOne");
    clock->advanceBy(2);
    client.beginPage("PageFour");
    clock->advanceBy(3);
    client.endPage("PageOne");
    client.endPage("PageFour");

    const std::vector<Value> journal = lines();
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal[3]["secondsSpent"], Value(5.0));
    EXPECT_EQ(journal[4]["secondsSpent"], Value(3.0));
}

TEST_F(Analytics, PageEndWithoutBeginHasNoTimeSpent) {
    client.start("key", 1, "App Store");
    client.endPage("PageSix");

    const std::vector<Value> journal = lines();
    ASSERT_EQ(journal.size(), 2u);
    // With no matching begin, the end line simply has no secondsSpent field.
    EXPECT_EQ(journal[1], Value(Map{{"time", kStart}, {"type", "pageEnd"}, {"page", "PageSix"}}));
}

TEST_F(Analytics, NamedEventsAreJournaled) {
    client.start("key", 1, "App Store");
    client.event("taobao_url");
    clock->advanceBy(1);
    client.event("EnterTaobao");

    const std::vector<Value> journal = lines();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1], Value(Map{{"time", kStart}, {"type", "event"}, {"event", "taobao_url"}}));
    EXPECT_EQ(journal[2], Value(Map{{"time", kStart + 1}, {"type", "event"}, {"event", "EnterTaobao"}}));
}

TEST_F(Analytics, CallsBeforeStartAreDroppedWithALogLine) {
    platform::SystemLogCapture log;

    client.beginPage("PageOne");
    client.event("EnterTaobao");

    EXPECT_TRUE(lines().empty());
    // Dropped calls do not even create the journal file.
    EXPECT_FALSE(platform::fileExists(client.journal().path()));
    // The log names both the reason and the dropped event.
    EXPECT_TRUE(log.contains("not started"));
    EXPECT_TRUE(log.contains("EnterTaobao"));
}

TEST_F(Analytics, JournalKeepsItsNewestLinesWithinItsLimit) {
    constexpr std::size_t kLimit = 2000;
    // A second client with its own file and a 2000-byte limit.
    AnalyticsClient bounded(dir.file("bounded.jsonl"), kLimit);
    bounded.start("key", 1, "App Store");

    for (int i = 0; i < 300; ++i) {
        bounded.event("event-" + std::to_string(i));
        // The limit must hold after every single write, not just at the end.
        ASSERT_LE(std::filesystem::file_size(bounded.journal().path()), kLimit) << "after event " << i;
    }

    const std::vector<Value> journal = bounded.journal().entries();
    ASSERT_GT(journal.size(), 10u);
    EXPECT_EQ(journal.back()["event"], Value("event-299"));
    // The start line has been trimmed away as well, so every kept line is an event. They form an
    // unbroken run ending at event-299, which makes the first one event-(300 − size).
    const std::size_t oldest = 300 - journal.size();
    for (std::size_t i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(journal[i]["event"], Value("event-" + std::to_string(oldest + i)));
    }
}

TEST(AnalyticsShared, JournalsIntoTheCachesFolder) {
    testsupport::TempDir root;
    platform::AppFolders::setDataRoot(root.path());

    // The shared client's journal sits under the data root's Library/Caches folder.
    EXPECT_EQ(AnalyticsClient::shared().journal().path(), root.path() + "/Library/Caches/Analytics/journal.jsonl");

    platform::AppFolders::setDataRoot("");
}

}  // namespace

/*
 * Checks TimeZoneWatch, which is asked whether the local time zone must be read again. With TZ
 * unset, the first question is answered yes and later ones no until the localtime link or the zone
 * file it points to changes. With TZ set, or with no folder to watch, every answer is yes.
 * ZoneFolder gives each test a temporary folder with two zone files and a localtime link to the
 * first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ScopedTimeZone.h"
#include "platform/runtime/TimeZoneWatch.h"
#include "support/TempDir.h"

using platform::TimeZoneWatch;

namespace {

// ASSERT_NE leaves only this function on failure. "wb" truncates an existing file, and fputs
// writes the text up to its first NUL.
void writeText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// A zone folder as on a system: "localtime" links to a file of the zone database beside it.
class ZoneFolder {
public:
    ZoneFolder() {
        writeText(folder_.file("Shanghai"), "zone one");
        writeText(folder_.file("Tokyo"), "zone two");
        EXPECT_EQ(::symlink(folder_.file("Shanghai").c_str(), localtime().c_str()), 0);
    }
    std::string localtime() const { return folder_.file("localtime"); }
    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    testsupport::TempDir folder_;
};

struct ZoneChange {
    const char* name;
    // change runs once between two questions, and needsReading is the answer expected to the first
    // of them.
    std::function<void(const ZoneFolder&)> change;
    bool needsReading;
};

class TimeZoneFileChange : public testing::TestWithParam<ZoneChange> {};

TEST_P(TimeZoneFileChange, IsSeenOnTheNextQuestionOnly) {
    // The scoped zone only saves and restores TZ; unsetting it makes the localtime file the zone.
    ScopedTimeZone zone("UTC0");
    ::unsetenv("TZ");
    const ZoneFolder folder;
    TimeZoneWatch watch(folder.localtime());
    ASSERT_TRUE(watch.zoneNeedsReading());
    // The first question answers yes and settles what the watch has seen, so an unchanged zone
    // then answers no.
    ASSERT_FALSE(watch.zoneNeedsReading());

    GetParam().change(folder);

    EXPECT_EQ(watch.zoneNeedsReading(), GetParam().needsReading);
    // A change is reported once; the next question answers no again.
    EXPECT_FALSE(watch.zoneNeedsReading());
}

// Replacing or removing the link, and rewriting the zone file or replacing it by rename, must all
// be seen. Writing another file in the same folder must not.
INSTANTIATE_TEST_SUITE_P(
    Changes, TimeZoneFileChange,
    testing::Values(
        ZoneChange{"LinkReplacedByRename",
                   [](const ZoneFolder& folder) {
                       ASSERT_EQ(::symlink(folder.file("Tokyo").c_str(), folder.file("localtime.new").c_str()), 0);
                       ASSERT_EQ(std::rename(folder.file("localtime.new").c_str(), folder.localtime().c_str()), 0);
                   },
                   true},
        ZoneChange{"LinkRemoved", [](const ZoneFolder& folder) { ::unlink(folder.localtime().c_str()); }, true},
        ZoneChange{"ZoneFileRewritten",
                   [](const ZoneFolder& folder) { writeText(folder.file("Shanghai"), "zone one, new rules"); }, true},
        ZoneChange{"ZoneFileReplacedByRename",
                   [](const ZoneFolder& folder) {
                       writeText(folder.file("Shanghai.new"), "zone one, newer rules");
                       ASSERT_EQ(std::rename(folder.file("Shanghai.new").c_str(), folder.file("Shanghai").c_str()), 0);
                   },
                   true},
        ZoneChange{"AnotherFileOfTheFolderWritten",
                   [](const ZoneFolder& folder) { writeText(folder.file("hosts"), "127.0.0.1 localhost"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeZoneWatch, ZoneFileChangesAreSeenAgainAfterTheLinkWasReplaced) {
    ScopedTimeZone zone("UTC0");
    ::unsetenv("TZ");
    const ZoneFolder folder;
    TimeZoneWatch watch(folder.localtime());
    watch.zoneNeedsReading();
    ASSERT_EQ(::symlink(folder.file("Tokyo").c_str(), folder.file("localtime.new").c_str()), 0);
    ASSERT_EQ(std::rename(folder.file("localtime.new").c_str(), folder.localtime().c_str()), 0);
    ASSERT_TRUE(watch.zoneNeedsReading());

    writeText(folder.file("Tokyo"), "zone two, new rules");

    // The watch must now follow the new target, so a write to Tokyo is seen.
    EXPECT_TRUE(watch.zoneNeedsReading());
}

TEST(TimeZoneWatch, AZoneNamedByTheVariableIsAlwaysLeftToTheLibraryToCompare) {
    ScopedTimeZone zone("UTC0");
    const ZoneFolder folder;
    TimeZoneWatch watch(folder.localtime());
    EXPECT_TRUE(watch.zoneNeedsReading());
    EXPECT_TRUE(watch.zoneNeedsReading());
}

TEST(TimeZoneWatch, UnsettingTheVariableMakesTheFileTheZoneAgain) {
    ScopedTimeZone zone("CST-8");
    ::unsetenv("TZ");
    const ZoneFolder folder;
    TimeZoneWatch watch(folder.localtime());
    ASSERT_TRUE(watch.zoneNeedsReading());
    ASSERT_FALSE(watch.zoneNeedsReading());
    // Setting TZ makes the answer yes. Unsetting it again makes the file the zone once more,
    // answered yes once and then no.
    zone.set("CST-8");
    ASSERT_TRUE(watch.zoneNeedsReading());

    ::unsetenv("TZ");

    EXPECT_TRUE(watch.zoneNeedsReading());
    EXPECT_FALSE(watch.zoneNeedsReading());
}

TEST(TimeZoneWatch, WithoutAFolderToWatchEveryQuestionIsAnsweredMaybe) {
    ScopedTimeZone zone("UTC0");
    ::unsetenv("TZ");
    TimeZoneWatch watch("/nonexistent-folder-of-zones/localtime");

    EXPECT_TRUE(watch.zoneNeedsReading());
    EXPECT_TRUE(watch.zoneNeedsReading());
}

}  // namespace

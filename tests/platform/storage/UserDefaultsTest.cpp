/*
 * Tests the shared user defaults store. Values set in memory read back at once and persist to a
 * property list file in Library/Preferences under the data root, named after the bundle
 * identifier. That file is written either by synchronize() or by a run-loop task one second after
 * the first unsaved change. The fixture points the data root, the bundle resources and the clock
 * at temporary places and resets the shared instance and the main run loop, so a relaunch drops
 * unwritten changes and reads the file again. Corrupt or unreadable files read as empty, are moved
 * to a ".corrupt" name and are logged.
 */
#include "platform/storage/UserDefaults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"
#include "support/TempDir.h"

using platform::Date;
using platform::List;
using platform::Map;
using platform::UserDefaults;
using platform::Value;

namespace {

class UserDefaultsTest : public testing::Test {
protected:
    // The folders, Info.plist and clock are set up before resetStandardForTesting, so the next
    // standard() sees the redirected data root and the test identifier.
    void SetUp() override {
        // Kept so that TearDown can put the bundle's original resource path back.
        savedResources_ = platform::Bundle::main().resourcePath();
        platform::AppFolders::setDataRoot(data_.path());
        platform::Bundle::main().setResourcePath(bundle_.path());
        ASSERT_TRUE(platform::writePropertyListFile(bundle_.file("Info.plist"),
                                                    Map{{"CFBundleIdentifier", "app.example.Test"}}));
        platform::installClock(clock_);
        platform::RunLoop::main().reset();
        UserDefaults::resetStandardForTesting();
    }

    // The run loop and shared instance are reset first, so no delayed write from this test runs
    // during the next one.
    void TearDown() override {
        UserDefaults::resetStandardForTesting();
        platform::RunLoop::main().reset();
        platform::installClock(std::make_shared<platform::SystemClock>());
        platform::Bundle::main().setResourcePath(savedResources_);
        platform::AppFolders::setDataRoot("");
    }

    // A fresh start of the app: whatever was not written is lost, the file is read again.
    UserDefaults& relaunched() {
        // Resetting the run loop first discards any pending delayed write, so the new instance
        // sees only what was already written to the file.
        platform::RunLoop::main().reset();
        UserDefaults::resetStandardForTesting();
        return UserDefaults::standard();
    }

    // The path the store is expected to use: Library/Preferences under the data root, named after
    // the identifier that SetUp wrote into Info.plist.
    std::string preferencesFile() const { return data_.file("Library/Preferences/app.example.Test.plist"); }

    std::optional<Value> fileContents() const { return platform::readPropertyListFile(preferencesFile()); }

    void writeFile(std::string_view content) {
        ASSERT_TRUE(platform::createDirectories(data_.file("Library/Preferences")));
        // Writes raw bytes without going through the property list writer, so tests can plant
        // invalid content.
        ASSERT_TRUE(platform::writeFileAtomically(preferencesFile(), content));
    }

    testsupport::TempDir data_;
    testsupport::TempDir bundle_;
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();

private:
    std::string savedResources_;
};

// Runs each value listed below through an in-memory read-back and through a read after a
// synchronize and relaunch.
class StoredKinds : public UserDefaultsTest, public testing::WithParamInterface<Value> {};

TEST_P(StoredKinds, ReadBackAsSet) {
    UserDefaults::standard().setObject("key", GetParam());

    EXPECT_EQ(UserDefaults::standard().objectForKey("key"), GetParam());
}

TEST_P(StoredKinds, SurviveARelaunchAfterSynchronize) {
    UserDefaults::standard().setObject("key", GetParam());
    ASSERT_TRUE(UserDefaults::standard().synchronize());

    EXPECT_EQ(relaunched().objectForKey("key"), GetParam());
}

// The list includes the empty string, false, a negative integer and an empty nested list, and each
// of them must come back equal rather than as null.
INSTANTIATE_TEST_SUITE_P(Values, StoredKinds,
                         testing::Values(Value("brow"), Value(""), Value(true), Value(false),
                                         Value(std::int64_t{-42}), Value(2.5), Value(Date{1'700'000'123}),
                                         Value(platform::Bytes{0, 1, 255}),
                                         Value(List{Value("a"), Value(1), Value(List{})}),
                                         Value(Map{{"name", "x"}, {"nested", Map{{"n", 3}}}})));

// One row of expectations: the value to store, or none for a missing key, followed by what the
// string, bool, integer and double readers should each return.
struct ReaderCase {
    std::optional<Value> stored;
    std::optional<std::string> text;
    bool boolean;
    std::int64_t integer;
    double real;
};

class Readers : public UserDefaultsTest, public testing::WithParamInterface<ReaderCase> {};

TEST_P(Readers, ReadTheStoredValueLenientlyWithDefaultsWhenAbsent) {
    UserDefaults& defaults = UserDefaults::standard();
    if (GetParam().stored) {
        defaults.setObject("key", *GetParam().stored);
    }

    EXPECT_EQ(defaults.stringForKey("key"), GetParam().text);
    EXPECT_EQ(defaults.boolForKey("key"), GetParam().boolean);
    EXPECT_EQ(defaults.integerForKey("key"), GetParam().integer);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), GetParam().real);
}

// Rows traced: the string "42" reads as 42 and 42.0 and counts as true; "no" gives false and zero;
// the real 2.75 reads as integer 2 and as true; numbers give no string; a list or a missing key
// gives the default for every reader.
INSTANTIATE_TEST_SUITE_P(Values, Readers,
                         testing::Values(ReaderCase{std::nullopt, std::nullopt, false, 0, 0.0},
                                         ReaderCase{Value("42"), "42", true, 42, 42.0},
                                         ReaderCase{Value("no"), "no", false, 0, 0.0},
                                         ReaderCase{Value(std::int64_t{7}), std::nullopt, true, 7, 7.0},
                                         ReaderCase{Value(2.75), std::nullopt, true, 2, 2.75},
                                         ReaderCase{Value(List{Value(1)}), std::nullopt, false, 0, 0.0}));

TEST_F(UserDefaultsTest, ConvenienceSettersStoreTheirOwnKind) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool("bool", true);
    // The integer needs more than 32 bits, so setInteger must keep the full 64-bit value.
    defaults.setInteger("integer", 1'234'567'890'123);
    defaults.setDouble("double", 0.125);
    defaults.setString("string", "text");

    EXPECT_EQ(defaults.objectForKey("bool"), Value(true));
    EXPECT_EQ(defaults.objectForKey("integer"), Value(std::int64_t{1'234'567'890'123}));
    EXPECT_EQ(defaults.objectForKey("double"), Value(0.125));
    EXPECT_EQ(defaults.objectForKey("string"), Value("text"));
}

TEST_F(UserDefaultsTest, RemovingAKeyOrSettingNullForgetsItAcrossARelaunch) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString("removed", "a");
    defaults.setString("nulled", "b");
    defaults.setString("kept", "c");
    ASSERT_TRUE(defaults.synchronize());

    // Both ways of forgetting are checked: removing the key, and storing a null Value. Each must
    // read as null at once and after a relaunch.
    defaults.removeObjectForKey("removed");
    defaults.setObject("nulled", Value());
    EXPECT_TRUE(defaults.objectForKey("removed").isNull());
    EXPECT_TRUE(defaults.objectForKey("nulled").isNull());
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults& again = relaunched();
    EXPECT_TRUE(again.objectForKey("removed").isNull());
    EXPECT_TRUE(again.objectForKey("nulled").isNull());
    EXPECT_EQ(again.stringForKey("kept"), "c");
}

TEST_F(UserDefaultsTest, ReadsTheFileOfTheBundleIdentifierInThePreferencesFolder) {
    ASSERT_TRUE(platform::createDirectories(data_.file("Library/Preferences")));
    ASSERT_TRUE(platform::writePropertyListFile(preferencesFile(), Map{{"userId", "u-17"}}));

    EXPECT_EQ(UserDefaults::standard().filePath(), preferencesFile());
    EXPECT_EQ(UserDefaults::standard().stringForKey("userId"), "u-17");
}

TEST_F(UserDefaultsTest, UsesVelorinAsTheFileNameWhenTheBundleHasNoIdentifier) {
    ASSERT_TRUE(platform::removeItem(bundle_.file("Info.plist")));
    // The reset after deleting Info.plist makes the next standard() look up the identifier again,
    // find none and fall back to velorin.plist.
    UserDefaults::resetStandardForTesting();

    UserDefaults::standard().setString("key", "value");
    ASSERT_TRUE(UserDefaults::standard().synchronize());

    EXPECT_EQ(UserDefaults::standard().filePath(), data_.file("Library/Preferences/velorin.plist"));
    EXPECT_EQ(platform::readPropertyListFile(data_.file("Library/Preferences/velorin.plist")),
              Value(Map{{"key", "value"}}));
}

TEST_F(UserDefaultsTest, AChangeIsWrittenOneSecondLaterAndNotBefore) {
    UserDefaults::standard().setString("key", "value");

    // At 0.9 seconds the delayed write has not run, so the file does not exist yet. The further
    // 0.1 seconds reaches exactly one second.
    platform::RunLoop::main().advance(0.9);
    EXPECT_FALSE(platform::fileExists(preferencesFile()));

    platform::RunLoop::main().advance(0.1);
    EXPECT_EQ(fileContents(), Value(Map{{"key", "value"}}));
    EXPECT_EQ(relaunched().stringForKey("key"), "value");
}

TEST_F(UserDefaultsTest, ChangesWithinTheSecondShareOneWriteAtOneSecondAfterTheFirst) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString("first", "1");
    // A second change at 0.5 seconds does not restart the delay. The single write still happens
    // one second after the first change, includes both keys and leaves nothing pending.
    platform::RunLoop::main().advance(0.5);
    defaults.setString("second", "2");

    platform::RunLoop::main().advance(0.5);

    EXPECT_EQ(fileContents(), Value(Map{{"first", "1"}, {"second", "2"}}));
    EXPECT_FALSE(platform::RunLoop::main().hasPendingWork());
}

TEST_F(UserDefaultsTest, SynchronizeWritesAtOnceAndCancelsThePendingWrite) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString("key", "value");

    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileContents(), Value(Map{{"key", "value"}}));
    EXPECT_FALSE(platform::RunLoop::main().hasPendingWork());

    // The file is deleted and two seconds pass. If the delayed write were still pending it would
    // recreate the file, so its absence shows the write was cancelled.
    ASSERT_TRUE(platform::removeItem(preferencesFile()));
    platform::RunLoop::main().advance(2.0);
    EXPECT_FALSE(platform::fileExists(preferencesFile()));
}

TEST_F(UserDefaultsTest, AChangeAfterADelayedWriteSchedulesAnotherOne) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger("count", 1);
    // The first delayed write has already run at 1.0 seconds, so the second change must schedule a
    // new one, due one second after it.
    platform::RunLoop::main().advance(1.0);

    defaults.setInteger("count", 2);
    platform::RunLoop::main().advance(1.0);

    EXPECT_EQ(fileContents(), Value(Map{{"count", 2}}));
}

TEST_F(UserDefaultsTest, UnsynchronizedChangesAreLostOnARelaunchBeforeTheirWrite) {
    UserDefaults::standard().setString("key", "value");

    // The change was never written, and relaunched() drops the pending write, so the new instance
    // finds nothing.
    EXPECT_TRUE(relaunched().objectForKey("key").isNull());
}

TEST_F(UserDefaultsTest, AValueWithoutPropertyListFormIsRefusedAndLaterWritesStillWork) {
    UserDefaults& defaults = UserDefaults::standard();
    // The list contains a null, which has no property list form, so the whole set is refused. The
    // store is left usable: the next set and synchronize succeed, and the file holds only the good
    // key.
    defaults.setObject("bad", Value(List{Value("a"), Value()}));
    defaults.setString("good", "yes");

    EXPECT_TRUE(defaults.objectForKey("bad").isNull());
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileContents(), Value(Map{{"good", "yes"}}));
}

class CorruptFile : public UserDefaultsTest, public testing::WithParamInterface<std::string> {};

TEST_P(CorruptFile, ReadsAsEmptyIsKeptAsideAndIsLogged) {
    writeFile(GetParam());
    // The capture starts before the first lookup, which is where the corrupt file is found and
    // logged.
    platform::SystemLogCapture log;

    EXPECT_TRUE(UserDefaults::standard().objectForKey("anything").isNull());

    const auto aside = platform::readFile(preferencesFile() + ".corrupt");
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(std::string(aside->begin(), aside->end()), GetParam());
    // The corrupt file is moved, not copied. Its bytes are kept unchanged under the ".corrupt"
    // suffix, the original path is gone, and some log line names that path.
    EXPECT_FALSE(platform::fileExists(preferencesFile()));
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(preferencesFile()) != std::string::npos;
    }));
}

TEST_P(CorruptFile, IsNotOverwrittenByTheNextWrite) {
    writeFile(GetParam());

    UserDefaults::standard().setString("key", "value");
    ASSERT_TRUE(UserDefaults::standard().synchronize());

    // After the next write, the preferences file holds the new value while the ".corrupt" copy
    // still holds the original bytes.
    EXPECT_EQ(fileContents(), Value(Map{{"key", "value"}}));
    const auto aside = platform::readFile(preferencesFile() + ".corrupt");
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(std::string(aside->begin(), aside->end()), GetParam());
}

// Cases: an empty file, plain text, truncated XML, a well-formed plist whose root is an array
// rather than a dictionary, and a binary plist. The explicit length of 51 keeps the embedded zero
// bytes, which a plain char pointer would cut off at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptFile,
    testing::Values("", "garbage that is no property list", "<?xml version=\"1.0\"?><plist><dict><key>a",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>",
                    // A binary dict whose key is UTF-16 text holding U+0000.
                    std::string("bplist00\xd1\x01\x02\x61\x00\x00\x10\x01\x08\x0b\x0e\0\0\0\0\0\0\x01\x01"
                                "\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10",
                                51)));

TEST_F(UserDefaultsTest, AFileThatIsALinkToAnEndlessDeviceIsKeptAsideUnread) {
    platform::createDirectories(std::filesystem::path(preferencesFile()).parent_path().string());
    // A link to /dev/zero yields data without end. The store must move the link aside without
    // reading it, so it is still a link under ".corrupt", and the next write puts a regular file
    // at the path.
    ASSERT_EQ(::symlink("/dev/zero", preferencesFile().c_str()), 0);

    EXPECT_TRUE(UserDefaults::standard().objectForKey("anything").isNull());

    EXPECT_TRUE(std::filesystem::is_symlink(preferencesFile() + ".corrupt"));
    UserDefaults::standard().setString("key", "value");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(fileContents(), Value(Map{{"key", "value"}}));
}

// Four threads each set 100 distinct keys at the same time. After joining, a synchronize and a
// relaunch must find all 400 entries with their values, so concurrent setters must not lose each
// other's changes.
TEST_F(UserDefaultsTest, ChangesFromSeveralThreadsAreAllKept) {
    UserDefaults& defaults = UserDefaults::standard();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 100; ++i) {
                defaults.setInteger("t" + std::to_string(t) + "-" + std::to_string(i), i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults& again = relaunched();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(again.integerForKey("t" + std::to_string(t) + "-" + std::to_string(i)), i);
        }
    }
}

}  // namespace

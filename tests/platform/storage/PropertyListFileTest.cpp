/*
 * Tests writing a Value tree to a property list file and reading it back. A write is expected to
 * replace the target in one step, so a refused or failed write leaves no partial file and no
 * temporary file beside it. Reads return an empty optional for a missing file, a directory or
 * content that is not a property list, instead of failing.
 */
#include "platform/storage/PropertyListFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace platform {
namespace {

// Builds a map that holds every kind the round trip must keep: bool, integer, real, UTF-8 text
// with a non-ASCII letter, bytes including 0 and 255, a date, and a list that nests a map. The
// keys are given out of alphabetical order.
Value documentOfSeveralKinds() {
    return Map{{"zebra", true},
               {"count", 42},
               {"ratio", 0.1},
               {"text", "caf\xc3\xa9"},
               {"bytes", Bytes{0, 1, 255}},
               {"when", Date{1709210096}},
               {"list", List{1, "two", Map{{"inner", "x"}}}}};
}

TEST(PropertyListFile, ValueWithoutPropertyListFormWritesNothing) {
    const testsupport::TempDir folder;
    // A null anywhere in the tree has no property list form, so the whole write is refused before
    // anything reaches the folder.
    EXPECT_FALSE(writePropertyListFile(folder.file("settings.plist"), Map{{"a", 1}, {"b", nullptr}}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(PropertyListFile, WritesAndReadsBackReplacingTheOldContents) {
    const testsupport::TempDir folder;
    const std::string path = folder.file("settings.plist");

    ASSERT_TRUE(writePropertyListFile(path, Map{{"old", 1}}));
    ASSERT_TRUE(writePropertyListFile(path, documentOfSeveralKinds()));

    EXPECT_EQ(readPropertyListFile(path), documentOfSeveralKinds());
    // Exactly one entry in the folder shows that the second write replaced the first file and left
    // no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(PropertyListFile, FailsWithoutLeavingATemporaryFileWhenThePathCannotBeReplaced) {
    const testsupport::TempDir folder;
    const std::string occupied = folder.file("occupied");
    std::filesystem::create_directory(occupied);
    std::ofstream(occupied + "/inside") << "kept";

    EXPECT_FALSE(writePropertyListFile(occupied, Map{{"a", 1}}));
    // A missing parent folder must also fail, so the only entry left afterwards is the occupied
    // directory.
    EXPECT_FALSE(writePropertyListFile(folder.file("missing/settings.plist"), Map{{"a", 1}}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(occupied));
}

TEST(PropertyListFile, MissingOrUnreadableFileYieldsNothing) {
    const testsupport::TempDir folder;
    std::ofstream(folder.file("not-a-plist")) << "just text";

    EXPECT_EQ(readPropertyListFile(folder.file("absent.plist")), std::nullopt);
    EXPECT_EQ(readPropertyListFile(folder.path()), std::nullopt);
    EXPECT_EQ(readPropertyListFile(folder.file("not-a-plist")), std::nullopt);
}

}  // namespace
}  // namespace platform

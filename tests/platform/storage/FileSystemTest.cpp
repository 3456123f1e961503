/*
 * Checks the platform file helpers inside a temporary folder that each test makes. They cover
 * atomic writes that must leave no temporary file behind, appends, reads with a size limit,
 * listings, creating and removing folders, joinPath, and the rule of staysInsideFolder. readText
 * and sortedListing turn a failed read or listing into a marker string, so a failure shows up as a
 * mismatch.
 */
#include "platform/storage/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TempDir.h"

using platform::Bytes;

namespace {

// "<missing>" stands for a failed read, so a test compares text either way instead of
// dereferencing an empty result.
std::string readText(const std::string& path) {
    const auto bytes = platform::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

std::vector<std::string> sortedListing(const std::string& folder) {
    // Sorted so the comparison does not depend on the order in which listDirectory returns names.
    auto names = platform::listDirectory(folder).value_or(std::vector<std::string>{"<unlistable>"});
    std::sort(names.begin(), names.end());
    return names;
}

struct InsideCase {
    const char* name;
    bool inside;
};

class RelativeName : public ::testing::TestWithParam<InsideCase> {};

TEST_P(RelativeName, StaysInsideItsFolderUnlessEmptyAbsoluteOrClimbing) {
    EXPECT_EQ(platform::staysInsideFolder(GetParam().name), GetParam().inside) << GetParam().name;
}

// An empty, absolute or .. component name is outside, even a/.. which ends at the folder itself.
// ..a/b.. only looks like parent steps, and ./a is inside.
INSTANTIATE_TEST_SUITE_P(Names, RelativeName,
                         ::testing::Values(InsideCase{"a.png", true}, InsideCase{"img/a/b.png", true},
                                           InsideCase{"..a/b..", true}, InsideCase{"./a", true},
                                           InsideCase{"", false}, InsideCase{"/etc/passwd", false},
                                           InsideCase{"..", false}, InsideCase{"a/../../b", false},
                                           InsideCase{"a/..", false}));

}  // namespace

TEST(FileSystem, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("notes.txt");

    // The first content is longer, so an overwrite that kept the old length would leave a tail
    // behind "second".
    ASSERT_TRUE(platform::writeFileAtomically(path, std::string_view("a first, longer content")));
    ASSERT_TRUE(platform::writeFileAtomically(path, std::string_view("second")));

    EXPECT_EQ(readText(path), "second");
    // Only notes.txt must remain; a leftover temporary file would show up here.
    EXPECT_EQ(sortedListing(dir.path()), std::vector<std::string>{"notes.txt"});
}

TEST(FileSystem, AtomicWriteKeepsEveryByteOfBinaryContent) {
    testsupport::TempDir dir;
    const std::string path = dir.file("blob.bin");
    Bytes bytes(200'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps i*31 modulo 256, and as 31 is odd every byte value appears in each run of
        // 256; for example, i = 9 gives 279 and so 23.
        bytes[i] = static_cast<std::uint8_t>(i * 31);
    }

    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));

    EXPECT_EQ(platform::readFile(path), bytes);
}

TEST(FileSystem, FailedAtomicWriteAnswersFalseAndRemovesItsTemporaryFile) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::createDirectories(dir.file("occupied/inner")));

    // Renaming a file over a non-empty folder fails after the temporary file was fully written.
    EXPECT_FALSE(platform::writeFileAtomically(dir.file("occupied"), std::string_view("text")));

    // No temporary file remains beside the folder, and the folder keeps its content.
    EXPECT_EQ(sortedListing(dir.path()), std::vector<std::string>{"occupied"});
    EXPECT_EQ(sortedListing(dir.file("occupied")), std::vector<std::string>{"inner"});
}

TEST(FileSystem, AtomicWriteIntoAMissingFolderFails) {
    testsupport::TempDir dir;

    EXPECT_FALSE(platform::writeFileAtomically(dir.file("missing/notes.txt"), std::string_view("text")));
    // The write does not create the missing folder.
    EXPECT_FALSE(platform::fileExists(dir.file("missing")));
}

TEST(FileSystem, AppendWritesAtTheEndOfAnExistingFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");
    ASSERT_TRUE(platform::writeFileAtomically(path, std::string_view("one\n")));

    // Each append lands after what is there, in call order.
    ASSERT_TRUE(platform::appendToFile(path, "two\n"));
    ASSERT_TRUE(platform::appendToFile(path, "three\n"));

    EXPECT_EQ(readText(path), "one\ntwo\nthree\n");
}

TEST(FileSystem, AppendToAMissingFileFailsWithoutCreatingIt) {
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");

    EXPECT_FALSE(platform::appendToFile(path, "text"));
    // Failing must not leave an empty file behind.
    EXPECT_FALSE(platform::fileExists(path));
}

TEST(FileSystem, AppendToAnExistingFileTellsAMissingFileFromAFailedWrite) {
    testsupport::TempDir dir;
    const std::string path = dir.file("log.txt");
    ASSERT_TRUE(platform::writeFileAtomically(path, std::string_view("one\n")));

    EXPECT_EQ(platform::appendToExistingFile(path, "two\n"), platform::AppendOutcome::Appended);
    // A missing file and a missing folder both give NoSuchFile, while a folder in place of the
    // file gives Failed.
    EXPECT_EQ(platform::appendToExistingFile(dir.file("missing.txt"), "x"), platform::AppendOutcome::NoSuchFile);
    EXPECT_EQ(platform::appendToExistingFile(dir.file("no-folder/log.txt"), "x"), platform::AppendOutcome::NoSuchFile);
    EXPECT_EQ(platform::appendToExistingFile(dir.path(), "x"), platform::AppendOutcome::Failed);

    // Only the successful append changed the file, and no call created the missing one.
    EXPECT_EQ(readText(path), "one\ntwo\n");
    EXPECT_FALSE(platform::fileExists(dir.file("missing.txt")));
}

TEST(FileSystem, ReadingAMissingFileOrAFolderYieldsNothing) {
    testsupport::TempDir dir;

    EXPECT_EQ(platform::readFile(dir.file("missing")), std::nullopt);
    EXPECT_EQ(platform::readFile(dir.path()), std::nullopt);
}

struct NotReadCase {
    const char* name;
    // Makes the item to read at the path, inside the folder.
    void (*make)(const std::string& path);
};

class ItemsNotRead : public testing::TestWithParam<NotReadCase> {};

TEST_P(ItemsNotRead, YieldNothingWithTheReasonAtOnce) {
    testsupport::TempDir dir;
    const std::string path = dir.file("item");
    GetParam().make(path);
    std::string problem;

    // The limit is 1024 bytes and the reason goes to problem; each case must fail at once rather
    // than read without end or wait.
    EXPECT_EQ(platform::readFile(path, 1024, &problem), std::nullopt);
    EXPECT_FALSE(problem.empty());
}

// A link to /dev/zero never ends, and a FIFO with no writer would block a plain open for reading.
// A file of 1025 bytes is one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemsNotRead,
    testing::Values(
        NotReadCase{"LinkToAnEndlessDevice", [](const std::string& path) { ::symlink("/dev/zero", path.c_str()); }},
        NotReadCase{"FifoWithoutWriter", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
        NotReadCase{"FileOverTheLimit",
                    [](const std::string& path) { platform::writeFileAtomically(path, std::string(1025, 'x')); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileSystem, ReadsAFileOfExactlyTheLimitAndALinkToARegularFile) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("full"), std::string(1024, 'x')));
    ASSERT_EQ(::symlink(dir.file("full").c_str(), dir.file("link").c_str()), 0);

    // A file of exactly the limit is read, so the limit itself is allowed, and a link to a regular
    // file is followed.
    EXPECT_EQ(platform::readFile(dir.file("full"), 1024)->size(), 1024u);
    EXPECT_EQ(platform::readFile(dir.file("link"), 1024)->size(), 1024u);
}

TEST(FileSystem, ListingNamesEntriesWithoutDotEntries) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("b.txt"), std::string_view("")));
    ASSERT_TRUE(platform::writeFileAtomically(dir.file(".hidden"), std::string_view("")));
    ASSERT_TRUE(platform::createDirectories(dir.file("folder/inner")));

    // Hidden names are listed, but not . or .., and the listing does not descend into folder.
    EXPECT_EQ(sortedListing(dir.path()), (std::vector<std::string>{".hidden", "b.txt", "folder"}));
}

TEST(FileSystem, RealSubfoldersLeaveOutFilesAndSymbolicLinksEvenToFolders) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::createDirectories(dir.file("folder/inner")));
    ASSERT_TRUE(platform::createDirectories(dir.file(".hidden folder")));
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("plain"), std::string_view("x")));
    ASSERT_EQ(::symlink(dir.file("folder").c_str(), dir.file("linked folder").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("linked file").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("missing").c_str(), dir.file("dangling").c_str()), 0);

    auto names = platform::listRealSubfolders(dir.path()).value_or(std::vector<std::string>{"<unlistable>"});
    std::sort(names.begin(), names.end());

    // Only real folders count, hidden ones included; links to a folder or a file and a dangling
    // link are left out.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden folder", "folder"}));
    // A missing path or a plain file gives no list at all rather than an empty one.
    EXPECT_EQ(platform::listRealSubfolders(dir.file("missing")), std::nullopt);
    EXPECT_EQ(platform::listRealSubfolders(dir.file("plain")), std::nullopt);
}

TEST(FileSystem, ListingAMissingFolderOrAFileYieldsNothing) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("plain"), std::string_view("x")));

    EXPECT_EQ(platform::listDirectory(dir.file("missing")), std::nullopt);
    EXPECT_EQ(platform::listDirectory(dir.file("plain")), std::nullopt);
}

TEST(FileSystem, CreatesIntermediateFoldersAndAcceptsAnExistingOne) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a/b/c");

    EXPECT_TRUE(platform::createDirectories(path));
    // A second call on the folder that now exists still succeeds.
    EXPECT_TRUE(platform::createDirectories(path));
    EXPECT_TRUE(platform::isDirectory(path));
}

TEST(FileSystem, CreatingAFolderWhereAFileStandsFailsWithAnErrorText) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("plain"), std::string_view("x")));
    std::string error;

    EXPECT_FALSE(platform::createDirectories(dir.file("plain"), &error));
    EXPECT_FALSE(platform::createDirectories(dir.file("plain/below"), &error));
    // After both failures the error text must name the path that stood in the way.
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

TEST(FileSystem, RemovesAFolderWithItsContentAndFailsOnAMissingItem) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::createDirectories(dir.file("tree/inner")));
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("tree/inner/leaf"), std::string_view("x")));

    EXPECT_TRUE(platform::removeItem(dir.file("tree")));
    EXPECT_FALSE(platform::fileExists(dir.file("tree")));
    // Removing again fails because nothing is there any more.
    EXPECT_FALSE(platform::removeItem(dir.file("tree")));
}

struct JoinCase {
    const char* folder;
    const char* name;
    const char* joined;
};

class JoinPath : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinPath, PutsExactlyOneSeparatorBetweenNonEmptyParts) {
    EXPECT_EQ(platform::joinPath(GetParam().folder, GetParam().name), GetParam().joined);
}

// A folder ending in a slash, including the root, gets no second one. An empty folder yields the
// name alone, and an empty name yields the folder alone.
INSTANTIATE_TEST_SUITE_P(Parts, JoinPath,
                         testing::Values(JoinCase{"/data", "file", "/data/file"},
                                         JoinCase{"/data/", "file", "/data/file"},
                                         JoinCase{"/", "file", "/file"},
                                         JoinCase{"", "file", "file"},
                                         JoinCase{"/data", "", "/data"},
                                         JoinCase{"data", "sub/file", "data/sub/file"}));

TEST(FileSystem, NewFileIsWrittenWholeWhereNoneWas) {
    testsupport::TempDir dir;
    // Includes 0 and 255, so the binary bytes must come back unchanged.
    const Bytes bytes{'J', 'P', 'E', 'G', 0, 255};

    EXPECT_EQ(platform::writeNewFileAtomically(dir.file("a.jpg"), bytes), platform::NewFileOutcome::Written);

    EXPECT_EQ(platform::readFile(dir.file("a.jpg")), bytes);
    EXPECT_EQ(sortedListing(dir.path()), std::vector<std::string>{"a.jpg"});
}

TEST(FileSystem, NewFileNeverReplacesOneAlreadyThere) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::writeFileAtomically(dir.file("a.jpg"), std::string_view("the first picture")));

    std::string error;
    // The file already there gives Exists and fills error, while its content and the listing stay
    // as they were.
    EXPECT_EQ(platform::writeNewFileAtomically(dir.file("a.jpg"), Bytes{'x'}, &error), platform::NewFileOutcome::Exists);

    EXPECT_EQ(readText(dir.file("a.jpg")), "the first picture");
    EXPECT_EQ(sortedListing(dir.path()), std::vector<std::string>{"a.jpg"});
    EXPECT_FALSE(error.empty());
}

TEST(FileSystem, NewFileInAMissingFolderFailsWithTheSystemsReason) {
    testsupport::TempDir dir;
    std::string error;

    EXPECT_EQ(platform::writeNewFileAtomically(dir.file("missing/a.jpg"), Bytes{'x'}, &error),
              platform::NewFileOutcome::Failed);

    // The error is the system's text for a missing path, and nothing, not even a temporary file,
    // is left in the folder.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(sortedListing(dir.path()), std::vector<std::string>{});
}

/*
 * Checks KeychainEntry, which stores one text per identifier and group as a file under the
 * Keychain folder of the app's data root, readable only by the user. Each check uses a new entry
 * object, so values must come back from disk. The fixture points the data root at a temp folder
 * for each test and sets it back afterwards. The tests pin the file layout, its permissions, what
 * reads as empty, and that any identifier or group maps to exactly one file inside the store.
 */
#include "platform/clients/KeychainEntry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

using platform::KeychainEntry;

namespace {

constexpr const char* kGroup = "VLR7Q2K9D3.app.velorin.Velorin";

// Keeps only the permission bits, including setuid, setgid and sticky. A failed stat gives 0xFFFF,
// which no value masked with 07777 can equal, so a missing path fails any permission check.
unsigned permissionsOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0xFFFF;
}

// Every file below the folder, as paths relative to it.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    return files;
}

class Keychain : public testing::Test {
protected:
    void SetUp() override { platform::AppFolders::setDataRoot(root.path()); }
    void TearDown() override { platform::AppFolders::setDataRoot(""); }

    testsupport::TempDir root;
};

TEST_F(Keychain, StoredTextIsReadBackByANewEntryAndReplacedByTheNext) {
    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("a1b2c3d4e5f6g7h8"));
    // A fresh entry with the same identifier and group reads what the first one wrote.
    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "a1b2c3d4e5f6g7h8");

    // Writing again replaces the text rather than adding to it.
    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("z9y8x7w6v5u4t3s2"));
    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "z9y8x7w6v5u4t3s2");
}

TEST_F(Keychain, IdentifiersAndGroupsKeepSeparateTexts) {
    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("first"));
    ASSERT_TRUE(KeychainEntry("other", kGroup).setValue("second"));
    ASSERT_TRUE(KeychainEntry("UUID", "another.group").setValue("third"));

    // Each identifier–group pair keeps its own text.
    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "first");
    EXPECT_EQ(KeychainEntry("other", kGroup).value(), "second");
    EXPECT_EQ(KeychainEntry("UUID", "another.group").value(), "third");
}

TEST_F(Keychain, MissingEntryReadsAsEmptyText) {
    // When nothing has been stored, the read gives an empty text rather than a failure.
    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "");
}

TEST_F(Keychain, UnreadableEntryReadsAsEmptyText) {
    // A folder stands where the UUID file would be, so reading fails and gives an empty text.
    ASSERT_TRUE(platform::createDirectories(KeychainEntry::storeFolder() + "/" + kGroup + "/UUID"));

    EXPECT_EQ(KeychainEntry("UUID", kGroup).value(), "");
}

TEST_F(Keychain, TextLivesOutsideDocumentsInAFileOnlyTheUserCanRead) {
    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("a1b2c3d4e5f6g7h8"));

    const std::string folder = root.path() + "/Keychain/" + kGroup;
    // The only file is Keychain/<group>/UUID under the data root, and nothing is written under
    // Documents or anywhere else.
    EXPECT_EQ(filesBelow(root.path()), std::vector<std::string>{std::string("Keychain/") + kGroup + "/UUID"});
    // The file is readable and writable by its owner only, and both folders above it are
    // owner-only.
    EXPECT_EQ(permissionsOf(folder + "/UUID"), 0600u);
    EXPECT_EQ(permissionsOf(folder), 0700u);
    EXPECT_EQ(permissionsOf(root.path() + "/Keychain"), 0700u);
}

TEST_F(Keychain, FoldersMadeWiderBeforeAreNarrowedToTheUser) {
    const std::string store = root.path() + "/Keychain";
    ASSERT_TRUE(platform::createDirectories(store + "/" + kGroup));
    // The folders are widened first, so setValue has something to narrow.
    ASSERT_EQ(::chmod(store.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((store + "/" + kGroup).c_str(), 0777), 0);

    ASSERT_TRUE(KeychainEntry("UUID", kGroup).setValue("text"));

    EXPECT_EQ(permissionsOf(store), 0700u);
    EXPECT_EQ(permissionsOf(store + "/" + kGroup), 0700u);
}

TEST_F(Keychain, EntryWithoutIdentifierOrGroupStoresNothing) {
    // An empty identifier or an empty group is refused.
    EXPECT_FALSE(KeychainEntry("", kGroup).setValue("text"));
    EXPECT_FALSE(KeychainEntry("UUID", "").setValue("text"));

    EXPECT_EQ(KeychainEntry("", kGroup).value(), "");
    // A refused entry does not even create the store folder.
    EXPECT_FALSE(platform::fileExists(KeychainEntry::storeFolder()));
}

struct HostileName {
    const char* identifier;
    const char* group;
};

class KeychainHostileName : public Keychain, public testing::WithParamInterface<HostileName> {};

TEST_P(KeychainHostileName, StaysInsideTheStoreFolderAndReadsBack) {
    // The names include "..", slashes, a leading dot and non-ASCII letters.
    const KeychainEntry entry(GetParam().identifier, GetParam().group);

    ASSERT_TRUE(entry.setValue("secret"));

    EXPECT_EQ(entry.value(), "secret");
    const std::vector<std::string> files = filesBelow(root.path());
    // There is exactly one file, at Keychain/<group>/<identifier>. It has three parts, so neither
    // ".." nor "/" in a name adds or removes a folder level.
    ASSERT_EQ(files.size(), 1u);
    const std::filesystem::path file(files.front());
    EXPECT_EQ(file.begin()->string(), "Keychain");
    EXPECT_EQ(std::distance(file.begin(), file.end()), 3) << files.front();
}

INSTANTIATE_TEST_SUITE_P(Names, KeychainHostileName,
                         testing::Values(HostileName{"../../Documents/UUID", kGroup}, HostileName{"UUID", "../.."},
                                         HostileName{"..", "."}, HostileName{"a/b", "/etc"},
                                         HostileName{".hidden", "group"}, HostileName{"名字", "组"}));

TEST_F(Keychain, EncodedNamesDoNotMeetTheNamesTheyLookLike) {
    // If a slash were escaped as %2F while % stayed as it is, these two names would share one
    // file, so the escape sign must be escaped too.
    ASSERT_TRUE(KeychainEntry("a/b", kGroup).setValue("slash"));
    ASSERT_TRUE(KeychainEntry("a%2Fb", kGroup).setValue("percent"));

    EXPECT_EQ(KeychainEntry("a/b", kGroup).value(), "slash");
    EXPECT_EQ(KeychainEntry("a%2Fb", kGroup).value(), "percent");
}

}  // namespace

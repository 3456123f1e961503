/*
 * Checks the device identity helpers against a temporary data root that each fixture test installs
 * and then clears. The stored id is written with writeUUID and read with getUUID. The keychain
 * test reads the file Keychain/<access group>/UUID directly, taking the group from the main
 * bundle's client settings. The device string is compared with uname's machine field, and a fresh
 * record is checked for its four keys, each holding empty text.
 */
#include "identity/DeviceInfo.h"

#include <sys/utsname.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/clients/ClientSettings.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

class DeviceIdentity : public testing::Test {
protected:
    void SetUp() override { platform::AppFolders::setDataRoot(dataRoot.path()); }
    // Setting the root back to empty text stops later tests from pointing at this fixture's
    // temporary folder.
    void TearDown() override { platform::AppFolders::setDataRoot(""); }

    testsupport::TempDir dataRoot;
};

TEST_F(DeviceIdentity, NoStoredIdReadsAsEmptyText) {
    // With nothing written under the fresh root, the read gives empty text rather than failing.
    EXPECT_EQ(DeviceInfo::getUUID(), "");
}

TEST_F(DeviceIdentity, StoredIdIsReadBackUntilTheNextOneReplacesIt) {
    DeviceInfo::writeUUID("0123456789abcdef");
    EXPECT_EQ(DeviceInfo::getUUID(), "0123456789abcdef");

    DeviceInfo::writeUUID("fedcba9876543210");
    EXPECT_EQ(DeviceInfo::getUUID(), "fedcba9876543210");
}

TEST_F(DeviceIdentity, IdIsTheKeychainItemUUIDOfTheAccessGroupOfTheResources) {
    const std::string group = platform::ClientSettings::fromBundle(platform::Bundle::main()).keychainAccessGroup;
    ASSERT_FALSE(group.empty());

    DeviceInfo::writeUUID("0123456789abcdef");

    const auto stored = platform::readFile(dataRoot.file("Keychain/" + group + "/UUID"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::string(stored->begin(), stored->end()), "0123456789abcdef");
}

TEST(DeviceInfo, DeviceStringIsTheMachineFieldOfTheSystemName) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);

    EXPECT_EQ(DeviceInfo::deviceString(), names.machine);
}

TEST(DeviceInfoRecord, StartsWithItsFourValuesEmpty) {
    const platform::SharedMap record = DeviceInfoRecord::makeEmpty();

    EXPECT_EQ(*record, (platform::Map{{"UUID", ""}, {"deviceType", ""}, {"systemVersion", ""}, {"appVersion", ""}}));
}

}  // namespace
}  // namespace velorin

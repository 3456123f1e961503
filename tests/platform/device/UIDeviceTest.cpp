/*
 * Tests the numeric version comparison and the device values it is used with. compareNumeric must
 * compare digit runs by value rather than character by character, and versionIdOfOsRelease must
 * pull VERSION_ID out of os-release text. The device's system version defaults to this machine's
 * os-release value; setting a version overrides it, and setting an empty one restores the default.
 * The fixture clears any override in TearDown because currentDevice is shared.
 */
#include "platform/device/UIDevice.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using platform::ComparisonResult;
using platform::UIDevice;

namespace {

struct ComparisonCase {
    const char* a;
    const char* b;
    ComparisonResult expected;
};

class NumericComparison : public testing::TestWithParam<ComparisonCase> {};

TEST_P(NumericComparison, ComparesDigitRunsByValue) {
    const ComparisonCase& c = GetParam();

    EXPECT_EQ(platform::compareNumeric(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Leading zeros are ignored, so "08.00" equals "8.0". A longer version with the same prefix sorts
// later: "8" comes before "8.0", and "8.0.1" after "8.0". Text around the digits is compared too,
// and the empty string sorts first. Digit runs longer than any integer type still compare by
// value.
INSTANTIATE_TEST_SUITE_P(
    Versions, NumericComparison,
    testing::Values(ComparisonCase{"7.1.2", "8.0", ComparisonResult::OrderedAscending},
                    ComparisonCase{"8.0", "8.0", ComparisonResult::OrderedSame},
                    ComparisonCase{"8.4.1", "8.0", ComparisonResult::OrderedDescending},
                    ComparisonCase{"9.2", "8.0", ComparisonResult::OrderedDescending},
                    ComparisonCase{"10.0", "8.0", ComparisonResult::OrderedDescending},
                    ComparisonCase{"8.0", "10.0", ComparisonResult::OrderedAscending},
                    ComparisonCase{"8.0.1", "8.0", ComparisonResult::OrderedDescending},
                    ComparisonCase{"8", "8.0", ComparisonResult::OrderedAscending},
                    ComparisonCase{"08.00", "8.0", ComparisonResult::OrderedSame},
                    ComparisonCase{"6.1.0-18-amd64", "8.0", ComparisonResult::OrderedAscending},
                    ComparisonCase{"build10", "build9", ComparisonResult::OrderedDescending},
                    ComparisonCase{"", "8.0", ComparisonResult::OrderedAscending},
                    ComparisonCase{"123456789012345678901234567890", "123456789012345678901234567891",
                                   ComparisonResult::OrderedAscending}));

class DeviceSystemVersion : public testing::Test {
protected:
    void TearDown() override { UIDevice::currentDevice().setSystemVersion(""); }
};

// Reads the first of /etc/os-release and /usr/lib/os-release that opens, and gives empty text when
// neither does.
std::string osReleaseOfThisMachine() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        if (in) {
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return {};
}

TEST_F(DeviceSystemVersion, IsTheOperatingSystemsVersionUnlessSetOtherwise) {
    const std::string versionId = platform::versionIdOfOsRelease(osReleaseOfThisMachine());
    ASSERT_FALSE(versionId.empty()) << "this machine's os-release names no VERSION_ID";
    UIDevice& device = UIDevice::currentDevice();

    EXPECT_EQ(device.systemVersion(), versionId);
    device.setSystemVersion("7.1.2");
    EXPECT_EQ(device.systemVersion(), "7.1.2");
    device.setSystemVersion("");
    EXPECT_EQ(device.systemVersion(), versionId);
}

struct OsReleaseCase {
    const char* name;
    const char* text;
    const char* versionId;
};

class OsReleaseVersion : public testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsReleaseVersion, IsTheValueOfVersionIdWithoutQuotes) {
    EXPECT_EQ(platform::versionIdOfOsRelease(GetParam().text), GetParam().versionId);
}

// Either quote style is stripped, and a trailing \r or a last line without a newline is handled.
// Only the exact key VERSION_ID counts, and text without it gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Files, OsReleaseVersion,
    testing::Values(
        OsReleaseCase{"Debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nVERSION=\"12\"\n", "12"},
        OsReleaseCase{"UbuntuLastLineWithoutBreak", "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"", "22.04"},
        OsReleaseCase{"SingleQuotes", "VERSION_ID='39'\n", "39"},
        OsReleaseCase{"Unquoted", "ID=fedora\nVERSION_ID=39\r\n", "39"},
        OsReleaseCase{"OtherKeysThatEndAlike", "SUPPORT_VERSION_ID=1\nVERSION_IDS=2\n", ""},
        OsReleaseCase{"RollingRelease", "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Fails on a machine whose system version sorts before "8.0" under compareNumeric.
TEST_F(DeviceSystemVersion, OfThisMachineComesAtOrAfter8AsTheLaunchComparesIt) {
    EXPECT_NE(platform::compareNumeric(UIDevice::currentDevice().systemVersion(), "8.0"),
              ComparisonResult::OrderedAscending);
}

TEST(DeviceMachine, IsTheMachineFieldOfUname) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);

    // machine() must equal uname's machine field and must not be empty.
    EXPECT_EQ(UIDevice::currentDevice().machine(), names.machine);
    EXPECT_FALSE(UIDevice::currentDevice().machine().empty());
}

}  // namespace

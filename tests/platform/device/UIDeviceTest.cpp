#include "platform/device/UIDevice.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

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

TEST_F(DeviceSystemVersion, IsTheKernelReleaseUnlessSetOtherwise) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    UIDevice& device = UIDevice::currentDevice();

    EXPECT_EQ(device.systemVersion(), names.release);
    device.setSystemVersion("7.1.2");
    EXPECT_EQ(device.systemVersion(), "7.1.2");
    device.setSystemVersion("");
    EXPECT_EQ(device.systemVersion(), names.release);
}

TEST(DeviceMachine, IsTheMachineFieldOfUname) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);

    EXPECT_EQ(UIDevice::currentDevice().machine(), names.machine);
    EXPECT_FALSE(UIDevice::currentDevice().machine().empty());
}

}  // namespace

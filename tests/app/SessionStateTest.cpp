/*
 * Tests for the session object: settingsSwitch reads a shared list of switches by index, a stored
 * map is kept by shared pointer so later edits show through, and AppDelegate::shared returns the
 * application's delegate only when that delegate is the app's own. The switch cases run as a
 * value-parameterized suite, with each case named by its name field.
 */
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace velorin::testing {
namespace {

using platform::List;

// One switch lookup: the list given to the session (null allowed), the index read and the value
// expected. PrintTo makes gtest print only the case name.
struct SwitchCase {
    const char* name;
    platform::SharedList switches;
    std::size_t index;
    bool on;

    friend void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }
};

class SettingsSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SettingsSwitch, ReadsAsTheListSays) {
    SessionState session;
    session.setSetup_main_section0(GetParam().switches);

    EXPECT_EQ(session.settingsSwitch(GetParam().index), GetParam().on);
}

// A null list, an empty list and an index past the end all read as off. The number 1 at index 0
// reads as on, so 1 counts just like true.
INSTANTIATE_TEST_SUITE_P(
    Lists, SettingsSwitch,
    ::testing::Values(SwitchCase{"NoListSoundsOff", nullptr, 0, false},
                      SwitchCase{"NoListSavingOff", nullptr, 1, false},
                      SwitchCase{"EmptyListOff", platform::makeSharedList(), 0, false},
                      SwitchCase{"SoundsOn", platform::makeSharedList(List{true, false}), 0, true},
                      SwitchCase{"SavingOffBesideSoundsOn", platform::makeSharedList(List{true, false}), 1, false},
                      SwitchCase{"SavingOn", platform::makeSharedList(List{false, true}), 1, true},
                      SwitchCase{"ShortListOff", platform::makeSharedList(List{true}), 1, false},
                      SwitchCase{"NumberOneOn", platform::makeSharedList(List{1, 0}), 0, true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(SessionState, MapsAndListsAreSharedNotCopied) {
    SessionState session;
    const auto record = platform::makeSharedMap();
    session.setDeviceInfo(record);

    // The map changes only after it was handed over, so the expectation holds only if the session
    // keeps that same map rather than a copy.
    record->set("UUID", "0123456789abcdef");

    EXPECT_EQ(session.deviceInfo()->get("UUID"), platform::Value("0123456789abcdef"));
}

class SharedDelegate : public AppTest {};

TEST_F(SharedDelegate, IsTheApplicationsDelegate) {
    EXPECT_EQ(AppDelegate::shared(), delegate);
}

TEST_F(SharedDelegate, IsNothingWhenTheApplicationHasAnotherDelegate) {
    // With a plain platform delegate installed in its place, shared() gives null.
    application().setDelegate(std::make_shared<platform::UIApplicationDelegate>());

    EXPECT_EQ(AppDelegate::shared(), nullptr);
}

}  // namespace
}  // namespace velorin::testing

/*
 * Tests isStoreVersionNewer, which compares dotted version strings component by component, and
 * openStorePage, which hands only web addresses to the application's URL opener and logs the rest.
 * The StorePage fixture installs an opener that records each address and removes it afterwards, so
 * the tests see what would have been opened.
 */
#include "app/StoreVersion.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIApplication.h"

namespace velorin {
namespace {

struct VersionCase {
    const char* store;
    const char* app;
    bool newer;

    friend void PrintTo(const VersionCase& c, std::ostream* out) {
        *out << "store \"" << c.store << "\" app \"" << c.app << "\"";
    }
};

class StoreVersionComparison : public ::testing::TestWithParam<VersionCase> {};

TEST_P(StoreVersionComparison, ComparesTheLeadingDigitsOfEachComponentWithMissingOnesAsZero) {
    EXPECT_EQ(isStoreVersionNewer(GetParam().store, GetParam().app), GetParam().newer);
}

// "1.10" beats "1.2" because 10 > 2, and "1.0.0" equals "1" since missing components count as
// zero. A component with no leading digit, as in "1.a", "1.-3" or " 2", reads as 0, so "1.a" ties
// "1.0" and " 2" loses to "1". "1..2" reads as 1.0.2 and beats 1.0.1, and a store component too
// big for 64 bits still counts as larger.
INSTANTIATE_TEST_SUITE_P(
    Versions, StoreVersionComparison,
    ::testing::Values(VersionCase{"1.10", "1.2", true}, VersionCase{"1.2", "1.10", false},
                      VersionCase{"2", "1.9.9", true}, VersionCase{"1.9.9", "2", false},
                      VersionCase{"1.0.0", "1", false}, VersionCase{"1", "1.0.0", false},
                      VersionCase{"1.a", "1.0", false}, VersionCase{"1.0", "1.a", false},
                      VersionCase{"", "1.0", false}, VersionCase{"1.0", "", true}, VersionCase{"", "", false},
                      VersionCase{"1.2.1", "1.2", true}, VersionCase{"1.10", "1.9", true},
                      VersionCase{"1.2", "1.2.0", false}, VersionCase{"2.0", "10.0", false},
                      VersionCase{"1.3beta", "1.2", true}, VersionCase{"1..2", "1.0.1", true},
                      VersionCase{"1.-3", "1.0", false}, VersionCase{" 2", "1", false},
                      VersionCase{"99999999999999999999999", "9223372036854775806", true}));

class StorePage : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UIApplication::sharedApplication().setURLOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override { platform::UIApplication::sharedApplication().setURLOpener(nullptr); }

    std::vector<std::string> opened;
};

class WebStorePage : public StorePage, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebStorePage, IsOpened) {
    EXPECT_TRUE(openStorePage(GetParam()));
    EXPECT_EQ(opened, std::vector<std::string>{GetParam()});
}

// http and https are accepted in any letter case, including a loopback address with a port.
INSTANTIATE_TEST_SUITE_P(Addresses, WebStorePage,
                         ::testing::Values("https://store.example/app/velorin/id1", "http://127.0.0.1:8765/store/app",
                                           "HTTPS://Store.Example/app"));

class OtherStorePage : public StorePage, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherStorePage, IsLoggedAndNotOpened) {
    const platform::SystemLogCapture log;

    EXPECT_FALSE(openStorePage(GetParam()));

    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("The store page is not opened"));
}

// Refused: empty or scheme-less text, other schemes, an http address without a host, and text
// shaped like a command-line option.
INSTANTIATE_TEST_SUITE_P(Addresses, OtherStorePage,
                         ::testing::Values("", "store.example/app", "javascript:alert(1)", "file:///etc/passwd",
                                           "itms-apps://store.example/app", "http:///no-host", "mailto:a@b.example",
                                           "--help"));

}  // namespace
}  // namespace velorin

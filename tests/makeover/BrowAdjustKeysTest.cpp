/*
 * Checks makeBrowAdjustKeys, which copies the woman's or the man's entry from the table's
 * adjustKeyDic list according to womanManFlag. On a later start it overlays the color, density and
 * browSize remembered in the defaults' allMakeUpInfo list. Each parameterised case seeds the
 * defaults, calls the function once, and compares the returned map with what the defaults hold
 * afterwards. On a first start the expectations show the configured list written to allMakeUpInfo
 * and firstStart left true.
 */
#include <gtest/gtest.h>

#include "makeover/BrowAdjustKeys.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

using platform::List;
using platform::Map;
using platform::Value;

// The woman's entry is first and the man's second, matching womanManFlag 0 and 1. Only the woman's
// carries bheadPic, so the expected maps show the whole entry is copied, not just the adjustable
// keys.
const Map kWomanEntry{{"templateID", "B004"}, {"color", "black"}, {"density", "0.70"}, {"browSize", "M"},
                      {"bheadPic", "head_B004"}};
const Map kManEntry{{"templateID", "NJ001"}, {"color", "black"}, {"density", "0.70"}, {"browSize", "M"}};
const ParameterTable kTable{{"adjustKeyDic", List{kWomanEntry, kManEntry}}};

// Remembered choices hold only the three keys a later start takes over; the woman's sits at index
// 0 of allMakeUpInfo and the man's at index 1.
const Map kRememberedWoman{{"color", "brown1"}, {"density", "0.35"}, {"browSize", "L"}};
const Map kRememberedMan{{"color", "brown1"}, {"density", "0.90"}, {"browSize", "S"}};

// One start: the table and flag passed in, whether the defaults already mark a later start,
// allMakeUpInfo before the call, and the expected map and allMakeUpInfo after it.
struct StartCase {
    const char* name;
    ParameterTable table;
    bool firstStart;
    Value allMakeUpInfo;
    std::int64_t womanManFlag;
    Map keys;
    Value allMakeUpInfoAfter;
};

// Each case gets a fresh temporary folder, so the defaults file starts empty and no case sees
// another's stored values.
class BrowAdjustKeysCreation : public testing::TestWithParam<StartCase> {
protected:
    testsupport::TempDir folder_;
    // Declared after folder_ so that the folder exists before the defaults file path is taken from
    // it.
    platform::UserDefaults defaults_{folder_.file("defaults.plist")};
};

TEST_P(BrowAdjustKeysCreation, CopiesTheConfiguredEntryAndTheRememberedChoices) {
    const StartCase& c = GetParam();
    // firstStart is written only for a later start; when it is absent, the call treats the start
    // as the first.
    if (c.firstStart) {
        defaults_.setBool("firstStart", true);
    }
    defaults_.setObject("allMakeUpInfo", c.allMakeUpInfo);

    const platform::SharedMap keys = makeBrowAdjustKeys(c.table, c.womanManFlag, defaults_);

    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(*keys, c.keys);
    // Every case expects firstStart true afterwards, including the first starts that began without
    // it.
    EXPECT_TRUE(defaults_.boolForKey("firstStart"));
    EXPECT_EQ(defaults_.objectForKey("allMakeUpInfo"), c.allMakeUpInfoAfter);
}

// Returns a copy of map with each key of changes set over it; for example, kWomanEntry with
// kRememberedWoman gives templateID B004, bheadPic head_B004, color brown1, density 0.35 and
// browSize L.
Map with(Map map, const Map& changes) {
    for (const auto& [key, value] : changes) {
        map.set(key, value);
    }
    return map;
}

// A remembered templateID such as P003 is not taken, and a remembered entry missing browSize
// leaves the configured entry whole.
INSTANTIATE_TEST_SUITE_P(
    Starts, BrowAdjustKeysCreation,
    testing::Values(
        StartCase{"FirstStartSeedsTheRememberedChoices", kTable, false, {}, 0, kWomanEntry,
                  List{kWomanEntry, kManEntry}},
        StartCase{"FirstStartOfAMan", kTable, false, {}, 1, kManEntry, List{kWomanEntry, kManEntry}},
        StartCase{"FirstStartWithoutConfiguredListStoresNothing", {}, false, {}, 0, {}, {}},
        StartCase{"LaterStartTakesTheThreeRememberedChoices", kTable, true, List{kRememberedWoman, kRememberedMan}, 0,
                  with(kWomanEntry, kRememberedWoman), List{kRememberedWoman, kRememberedMan}},
        StartCase{"LaterStartOfAManTakesHisOwn", kTable, true, List{kRememberedWoman, kRememberedMan}, 1,
                  with(kManEntry, kRememberedMan), List{kRememberedWoman, kRememberedMan}},
        StartCase{"RememberedTemplateIsNotTaken", kTable, true,
                  List{with(kRememberedWoman, {{"templateID", "P003"}}), kRememberedMan}, 0,
                  with(kWomanEntry, kRememberedWoman),
                  List{with(kRememberedWoman, {{"templateID", "P003"}}), kRememberedMan}},
        StartCase{"IncompleteRememberedChoicesAreIgnored", kTable, true,
                  List{Map{{"color", "brown1"}, {"density", "0.35"}}, kRememberedMan}, 0, kWomanEntry,
                  List{Map{{"color", "brown1"}, {"density", "0.35"}}, kRememberedMan}},
        StartCase{"LaterStartWithNothingRememberedKeepsTheConfiguredEntry", kTable, true, {}, 0, kWomanEntry, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A second call with the same inputs gives a different map that still holds B004, so changing one
// returned map does not reach later ones.
TEST(BrowAdjustKeys, EachCreationIsANewMap) {
    testsupport::TempDir folder;
    platform::UserDefaults defaults(folder.file("defaults.plist"));

    const platform::SharedMap first = makeBrowAdjustKeys(kTable, 0, defaults);
    first->set("templateID", "P003");
    const platform::SharedMap second = makeBrowAdjustKeys(kTable, 0, defaults);

    EXPECT_NE(first, second);
    EXPECT_EQ(second->get("templateID"), Value("B004"));
}

}  // namespace
}  // namespace velorin

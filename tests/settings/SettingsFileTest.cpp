/*
 * Tests how the settings list is loaded and saved. A fixture points the app's data root and
 * resource folder at fresh temporary folders and writes a two-row resource plist. loadSettingsFile
 * is then expected to answer the resource until writeSettingsFile puts an XML copy under
 * documents, to fall back to the resource with one log line while leaving a broken documents copy
 * untouched, and to answer empty when even the resource is unreadable. sectionZeroSwitches is
 * checked on its own for how it turns row values into booleans.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"
#include "platform/values/PropertyList.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

// One settings row as a map with the keys the settings file uses; number and value take any value,
// so tests can feed values that are not booleans.
platform::Value row(const char* title, platform::Value number, platform::Value value) {
    return platform::Map{{"itemName", title}, {"number", std::move(number)}, {"value", std::move(value)}};
}

// A list holding one section whose p_SetUp holds exactly the two rows given, the shape every
// expectation in this file compares against.
platform::List sections(platform::Value first, platform::Value second) {
    return {platform::Map{{"p_Name", "通用"}, {"p_SetUp", platform::List{std::move(first), std::move(second)}}}};
}

class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        // Set before any test code runs, so that loading and writing touch only these temporary
        // folders.
        platform::AppFolders::setDataRoot(dataRoot.path());
        platform::Bundle::main().setResourcePath(resources.path());
        ASSERT_TRUE(platform::writePropertyListFile(resources.file("setup_main.plist"),
                                                    platform::Value(sections(row("a", 0, true), row("b", 1, false)))));
    }
    void TearDown() override {
        // Restores the path in previousResources rather than clearing it, so later tests see the
        // resource folder they started with.
        platform::Bundle::main().setResourcePath(previousResources);
        platform::AppFolders::setDataRoot("");
    }

    void writeDocumentsCopy(const std::string& contents) {
        ASSERT_TRUE(platform::createDirectories(platform::AppFolders::documents()));
        ASSERT_TRUE(platform::writeFileAtomically(settingsDocumentsCopyPath(), contents));
    }

    // Initialized when the fixture is built, before SetUp runs, so it holds the resource path in
    // force before this test changed it.
    const std::string previousResources = platform::Bundle::main().resourcePath();
    testsupport::TempDir dataRoot;
    testsupport::TempDir resources;
};

TEST_F(SettingsFile, IsTheResourceUntilADocumentsCopyExists) {
    EXPECT_EQ(settingsDocumentsCopyPath(), platform::AppFolders::documents() + "/setup_main.plist");
    // No documents copy exists yet, so loading answers the resource rows written in SetUp.
    EXPECT_EQ(loadSettingsFile(), sections(row("a", 0, true), row("b", 1, false)));

    ASSERT_TRUE(writeSettingsFile(sections(row("a", 0, false), row("b", 1, true))));

    EXPECT_EQ(loadSettingsFile(), sections(row("a", 0, false), row("b", 1, true)));
    const auto written = platform::readFile(settingsDocumentsCopyPath());
    ASSERT_TRUE(written.has_value());
    // The first five bytes show the copy is written as an XML property list.
    EXPECT_EQ(std::string(written->begin(), written->begin() + 5), "<?xml");
}

struct BrokenCopyCase {
    const char* name;
    std::string contents;
    const char* complaint;
};

class BrokenDocumentsCopy : public SettingsFile, public testing::WithParamInterface<BrokenCopyCase> {};

TEST_P(BrokenDocumentsCopy, GivesWayToTheResourceWithOneLogLineAndStaysAsItWas) {
    writeDocumentsCopy(GetParam().contents);
    // Capture starts after the copy is written, so only the log lines of the load itself are
    // counted.
    platform::SystemLogCapture log;

    EXPECT_EQ(loadSettingsFile(), sections(row("a", 0, true), row("b", 1, false)));

    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find(GetParam().complaint), std::string::npos) << log.lines()[0];
    const auto kept = platform::readFile(settingsDocumentsCopyPath());
    // The fallback neither removes nor overwrites the broken copy.
    EXPECT_EQ(std::string(kept->begin(), kept->end()), GetParam().contents);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, BrokenDocumentsCopy,
    testing::Values(
        BrokenCopyCase{"Corrupt", "<?xml version=\"1.0\"?><plist><array><dict>", "not a property list"},
        BrokenCopyCase{"MapAtTheRoot", *platform::toXmlPropertyList(platform::Value(platform::Map{{"p_Name", "x"}})),
                       "not a list of settings sections"},
        BrokenCopyCase{"ListOfTexts", *platform::toXmlPropertyList(platform::Value(platform::List{"a", "b"})),
                       "not a list of settings sections"},
        BrokenCopyCase{"RowsThatAreNotMaps",
                       *platform::toXmlPropertyList(platform::Value(platform::List{
                           platform::Map{{"p_Name", "x"}, {"p_SetUp", platform::List{1, 2}}}})),
                       "not a list of settings sections"},
        BrokenCopyCase{"TooLarge", std::string(2 << 20, ' '), "larger than"}),
    [](const testing::TestParamInfo<BrokenCopyCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, WithoutAReadableResourceIsEmpty) {
    // Replaces the SetUp resource with text that is no property list; with no documents copy there
    // is nothing else to load.
    ASSERT_TRUE(platform::writeFileAtomically(resources.file("setup_main.plist"), "not a list"));
    platform::SystemLogCapture log;
    EXPECT_TRUE(loadSettingsFile().empty());
    EXPECT_EQ(log.lines().size(), 1U);
}

TEST(SectionZeroSwitches, ReadEachValueAsABooleanAndMissingRowsAsOff) {
    // The value "YES" counts as on and 0 as off.
    EXPECT_EQ(*sectionZeroSwitches(sections(row("a", 0, "YES"), row("b", 1, 0))), (platform::List{true, false}));
    EXPECT_EQ(*sectionZeroSwitches(sections(row("a", 0, 1), row("b", 1, true))), (platform::List{true, true}));
    // An empty list still yields two switches, both off, as does a single row: the missing second
    // row reads as off.
    EXPECT_EQ(*sectionZeroSwitches({}), (platform::List{false, false}));
    const platform::List oneRow{platform::Map{{"p_Name", "x"}, {"p_SetUp", platform::List{row("a", 0, true)}}}};
    EXPECT_EQ(*sectionZeroSwitches(oneRow), (platform::List{true, false}));
}

}  // namespace
}  // namespace velorin

/*
 * Tests the settings screen, presented as the root of its own navigation stack over a plain
 * presenter. Its rows come from a settings property list of sections holding p_Name and a p_SetUp
 * list of rows, each with itemName, number and value. Switch changes are written as the whole list
 * to a copy in the documents folder, which the next screen reads. The tests cover table layout,
 * switch writes and which rows carry switches, cell reuse, what selecting each row does, how the
 * mail address is built and escaped, addresses the configuration lacks, failed writes and closing.
 */
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PropertyListFile.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "settings/QRScanViewController.h"
#include "settings/SetUpViewController.h"
#include "settings/SettingsFile.h"
#include "settings/VersionInfoViewController.h"
#include "SettingsTestSupport.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

using platform::IndexPath;
using settingstest::sourceResources;

// The number is a Value, so tests can give integers or strings such as "2".
platform::Value row(const std::string& title, platform::Value number, bool value) {
    return platform::Map{{"itemName", title}, {"number", std::move(number)}, {"value", value}};
}

platform::Value section(const std::string& name, platform::List rows) {
    return platform::Map{{"p_Name", name}, {"p_SetUp", std::move(rows)}};
}

// The settings screen as the start page opens it: the root of its own navigation stack, presented
// over a screen; the app's resources, a fresh documents folder, and addresses handed to other apps
// collected instead of opened.
class SettingsScreen : public settingstest::SessionWindowTest {
protected:
    void SetUp() override {
        SessionWindowTest::SetUp();
        // The presenter becomes the window's root so that openSettings has something to present
        // from.
        window->setRootViewController(presenter);
    }

    // Each call builds a new stack and settles, so the present has finished and the screen has
    // read the current settings file.
    std::shared_ptr<SetUpViewController> openSettings() {
        auto settings = std::make_shared<SetUpViewController>();
        settings->setTitle("设置");
        stack = platform::UINavigationController::initWithRootViewController(settings);
        presenter->presentViewController(stack, true);
        settle();
        return settings;
    }

    void useSettings(const platform::List& sections) { ASSERT_TRUE(writeSettingsFile(sections)); }

    void tap(const platform::UIView& view) {
        const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        // Settling after the tap lets pushes, presents and dismissals finish before any check.
        settle();
    }

    std::shared_ptr<platform::UITableViewCell> cell(const SetUpViewController& settings, IndexPath indexPath) {
        return settings.setUpTableView()->cellForRowAtIndexPath(indexPath);
    }

    // This returns null when there is no cell or its accessory isn't a switch.
    std::shared_ptr<platform::UISwitch> switchOf(const SetUpViewController& settings, IndexPath indexPath) {
        const auto shown = cell(settings, indexPath);
        return shown ? std::dynamic_pointer_cast<platform::UISwitch>(shown->accessoryView()) : nullptr;
    }

    static platform::List documentsCopy() {
        const auto contents = platform::readPropertyListFile(settingsDocumentsCopyPath());
        // A missing file, or contents that aren't a list, give an empty list.
        return contents && contents->list() != nullptr ? *contents->list() : platform::List{};
    }

    std::shared_ptr<platform::UIViewController> presenter = std::make_shared<platform::UIViewController>();
    std::shared_ptr<platform::UINavigationController> stack;
};

TEST_F(SettingsScreen, ShowsTheResourceWithSwitchesInSectionZeroAndDisclosureMarksElsewhere) {
    const auto settings = openSettings();
    const auto table = settings->setUpTableView();
    ASSERT_NE(table, nullptr);

    EXPECT_EQ(settings->plistPathNew(), platform::AppFolders::documents() + "/setup_main.plist");
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(2), 3);
    const auto header = table->headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::UILabel>(header->subviews().at(0))->text(), "支持");
    EXPECT_EQ(cell(*settings, {0, 0})->textLabel()->text(), "声音");
    ASSERT_NE(switchOf(*settings, {0, 0}), nullptr);
    EXPECT_TRUE(switchOf(*settings, {0, 0})->isOn());
    EXPECT_FALSE(switchOf(*settings, {0, 1})->isOn());
    // The switch's tag is its row, 1 here.
    EXPECT_EQ(switchOf(*settings, {0, 1})->tag(), 1);
    EXPECT_EQ(switchOf(*settings, {1, 0}), nullptr);
    EXPECT_EQ(cell(*settings, {1, 0})->accessoryType(), platform::UITableViewCellAccessoryType::DisclosureIndicator);
    // Below the navigation bar, whose right item closes the screen.
    EXPECT_GE(table->frame().minY(), stack->navigationBar()->frame().maxY());
    EXPECT_NE(settings->navigationItem().rightBarButtonItem(), nullptr);
}

TEST_F(SettingsScreen, ASwitchChangeWritesTheWholeListAndTheNextScreenReadsIt) {
    auto settings = openSettings();
    // This list is taken before any tap, and no documents copy exists yet.
    const platform::List resource = settings->setUpItems();
    EXPECT_FALSE(platform::fileExists(settingsDocumentsCopyPath()));

    tap(*switchOf(*settings, {0, 1}));

    platform::List expected = resource;
    (*(*expected[0].map()->find("p_SetUp")->list())[1].map()).set("value", true);
    EXPECT_EQ(documentsCopy(), expected);
    EXPECT_TRUE(switchOf(*settings, {0, 1})->isOn());
    // The session's own switch state is not changed by the tap.
    EXPECT_FALSE(session->settingsSwitch(1));

    tap(*settings->navigationItem().rightBarButtonItem()->customView());
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    settings = openSettings();
    // A newly opened screen reads the documents copy, so the switch stays on.
    EXPECT_TRUE(switchOf(*settings, {0, 1})->isOn());
}

TEST_F(SettingsScreen, TogglingOnAndOffAgainWritesTwiceAndKeepsTheLastState) {
    const auto settings = openSettings();
    const auto sounds = switchOf(*settings, {0, 0});
    tap(*sounds);
    // The sound switch starts on, so the first tap writes false and the second writes true.
    EXPECT_FALSE(documentsCopy()[0]["p_SetUp"][0]["value"].boolValue().value());
    tap(*sounds);
    EXPECT_TRUE(documentsCopy()[0]["p_SetUp"][0]["value"].boolValue().value());
}

TEST_F(SettingsScreen, RowsNumberedZeroOrOneAnywhereCarrySwitchesForSectionZero) {
    useSettings({section("A", {row("声音", 0, false), row("原图", 1, false)}),
                 section("B", {row("also sounds", 0, false), row("negative", -1, false), row("two", "2", false)})});
    const auto settings = openSettings();
    ASSERT_NE(switchOf(*settings, {1, 0}), nullptr);
    EXPECT_EQ(cell(*settings, {1, 1})->accessoryType(), platform::UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(switchOf(*settings, {1, 2}), nullptr);

    // A switch for number 0 in section B writes row 0 of section 0, and section B's own row stays
    // false.
    tap(*switchOf(*settings, {1, 0}));

    EXPECT_TRUE(documentsCopy()[0]["p_SetUp"][0]["value"].boolValue().value());
    EXPECT_FALSE(documentsCopy()[1]["p_SetUp"][0]["value"].boolValue().value());
}

TEST_F(SettingsScreen, ReusedCellsShowOnlyTheAccessoryOfTheirNewRow) {
    platform::List rows;
    for (int i = 0; i < 30; ++i) {
        // The rows alternate between number 0 (switch) and number 5 (disclosure mark), so reused
        // cells must swap accessories.
        rows.push_back(row("row " + std::to_string(i), i % 2 == 0 ? 0 : 5, false));
    }
    useSettings({section("A", rows)});
    const auto settings = openSettings();
    // Scrolling 15 rows of 48 points makes the table reuse cells for rows further down.
    settings->setUpTableView()->setContentOffset({0, 48 * 15});
    for (const auto& shown : settings->setUpTableView()->visibleCells()) {
        const bool hasSwitch = std::dynamic_pointer_cast<platform::UISwitch>(shown->accessoryView()) != nullptr;
        const bool hasMark = shown->accessoryType() == platform::UITableViewCellAccessoryType::DisclosureIndicator;
        // Comparing the two flags requires exactly one accessory per cell, never both and never
        // neither.
        EXPECT_NE(hasSwitch, hasMark) << shown->textLabel()->text();
    }
}

struct SelectionCase {
    const char* name;
    IndexPath row;
    std::vector<std::string> opened;
    // This is null when selecting the row pushes nothing.
    const char* pushedTitle;
};

class SettingsRowSelection : public SettingsScreen, public testing::WithParamInterface<SelectionCase> {};

TEST_P(SettingsRowSelection, DoesTheRowsActionThenDeselectsIt) {
    const SelectionCase& c = GetParam();
    if (c.row.section == 3) {
        // The fourth section is appended to the current settings, so row {3, 0} exists.
        platform::List sections = loadSettingsFile();
        sections.push_back(section("D", {row("more", 30, false)}));
        useSettings(sections);
    }
    const auto settings = openSettings();
    // The log is captured only after opening, so the check sees the line written for the tapped
    // row.
    platform::SystemLogCapture log;

    tap(*cell(*settings, c.row));

    EXPECT_EQ(opened, c.opened);
    EXPECT_TRUE(log.contains("--------->" + std::to_string(c.row.section) + "-" + std::to_string(c.row.row)));
    // Every row is deselected after its action.
    EXPECT_EQ(settings->setUpTableView()->indexPathForSelectedRow(), std::nullopt);
    if (c.pushedTitle != nullptr) {
        ASSERT_EQ(stack->viewControllers().size(), 2U);
        EXPECT_EQ(stack->topViewController()->title(), c.pushedTitle);
    } else {
        EXPECT_EQ(stack->viewControllers().size(), 1U);
    }
}

// The rating and web rows open one configured address each, the version and QR rows push titled
// screens, and the switch row and the extra section's row do nothing more than log.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsRowSelection,
    testing::Values(SelectionCase{"Rating", {1, 0}, {"http://127.0.0.1:8765/store/review"}, nullptr},
                    SelectionCase{"WebPage", {2, 0}, {"http://127.0.0.1:8765/web/"}, nullptr},
                    SelectionCase{"VersionInformation", {2, 1}, {}, "版本信息"},
                    SelectionCase{"QrReader", {2, 2}, {}, "扫码验证"},
                    SelectionCase{"SwitchRow", {0, 1}, {}, nullptr},
                    SelectionCase{"RowOfAnotherSection", {3, 0}, {}, nullptr}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsScreen, TheVersionAndQrScreensAreTheRealClasses) {
    const auto settings = openSettings();
    tap(*cell(*settings, {2, 1}));
    EXPECT_NE(std::dynamic_pointer_cast<VersionInfoViewController>(stack->topViewController()), nullptr);
    // The pop is not animated, so the second tap finds the settings screen on top.
    stack->popViewControllerAnimated(false);
    tap(*cell(*settings, {2, 2}));
    EXPECT_NE(std::dynamic_pointer_cast<QRScanViewController>(stack->topViewController()), nullptr);
}

TEST_F(SettingsScreen, TheMailRowOpensAMailCarryingTheDeviceRecord) {
    const auto settings = openSettings();
    tap(*cell(*settings, {1, 1}));
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], SetUpViewController::mailAddress("service@velorin.example", *session->deviceInfo()));
    // The address must begin with the mail prefix followed by the percent-encoded first <br/>.
    EXPECT_EQ(opened[0].rfind("mailto:service@velorin.example?body=%3Cbr%2F%3E", 0), 0U) << opened[0];
}

TEST(MailToTheMaker, TextIsTheAddressTenBreaksAboutAndTheRecord) {
    const platform::Map record{{"deviceType", "x86_64"}, {"UUID", "0123456789ABCDEF"}, {"systemVersion", "6.1"},
                               {"appVersion", "1.0.0"}};
    // The unencoded text has ten <br/>, a bold About and the record as property-list text. Its
    // keys are sorted, with UUID first, and only the purely alphanumeric value is left unquoted.
    EXPECT_EQ(SetUpViewController::mailText("maker@velorin.example", record),
              "mailto:maker@velorin.example?body=<br/><br/><br/><br/><br/><br/><br/><br/><br/><br/><b>About</b><br/>{\n"
              "    UUID = 0123456789ABCDEF;\n"
              "    appVersion = \"1.0.0\";\n"
              "    deviceType = \"x86_64\";\n"
              "    systemVersion = \"6.1\";\n"
              "}");
}

TEST(MailToTheMaker, NoCharacterOfTheRecordCanAddAFieldOrARecipient) {
    const platform::Map hostile{{"UUID", "x&cc=thief@evil.example&subject=hi#frag?to=other@evil.example"},
                                {"deviceType", "名字 \"quoted\"\n%41"}};
    const std::string address = SetUpViewController::mailAddress("maker@velorin.example", hostile);
    const std::string prefix = "mailto:maker@velorin.example?body=";
    ASSERT_EQ(address.rfind(prefix, 0), 0U);
    const std::string body = address.substr(prefix.size());
    // After the prefix, only unreserved characters and '%' may appear, so '&', '=', '?', '#' and
    // line breaks in the record are all percent-encoded.
    for (const char c : body) {
        const bool unreserved = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
                                c == '~' || c == '%';
        EXPECT_TRUE(unreserved) << "'" << c << "' in " << body;
    }
    // The '&', '=' and '@' of the record survive only as %26, %3D and %40, so they can't start a
    // new field or recipient.
    EXPECT_NE(body.find("%26cc%3Dthief%40evil.example"), std::string::npos);
    // Non-ASCII characters appear as their percent-encoded UTF-8 bytes.
    EXPECT_NE(body.find("%E5%90%8D"), std::string::npos);
}

TEST_F(SettingsScreen, AddressesTheConfigurationLacksOpenNothing) {
    const std::string resources = dataRoot.file("resources");
    ASSERT_TRUE(platform::createDirectories(resources));
    // The copied settings and layouts keep the table as usual; only the address configuration is
    // replaced.
    for (const char* name : {"setup_main.plist", "layouts"}) {
        std::filesystem::copy(sourceResources() + "/" + name, resources + "/" + name, std::filesystem::copy_options::recursive);
    }
    // The URL map holds only a one-element web_URL list, so the rating, mail and web rows find no
    // address to open.
    ASSERT_TRUE(platform::writePropertyListFile(
        resources + "/Parameter.plist",
        platform::Value(platform::Map{{"URL", platform::Map{{"web_URL", platform::List{"http://only.element.zero/"}}}}})));
    platform::Bundle::main().setResourcePath(resources);
    const auto settings = openSettings();

    for (const IndexPath indexPath : {IndexPath{1, 0}, IndexPath{1, 1}, IndexPath{2, 0}}) {
        tap(*cell(*settings, indexPath));
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(SettingsScreen, AFailedWriteKeepsTheSwitchAsSetAndTheFileAsItWas) {
    // A plain file where the documents folder belongs makes creating the folder, and so the write,
    // fail.
    ASSERT_TRUE(platform::writeFileAtomically(dataRoot.file("Documents"), "a file where the folder should be"));
    const auto settings = openSettings();
    const auto sounds = switchOf(*settings, {0, 0});

    tap(*sounds);

    // The switch was on; after the failed write both the switch and the in-memory list show off,
    // and no documents folder appears.
    EXPECT_FALSE(sounds->isOn());
    EXPECT_FALSE(settings->setUpItems()[0]["p_SetUp"][0]["value"].boolValue().value());
    EXPECT_FALSE(platform::isDirectory(platform::AppFolders::documents()));
}

TEST_F(SettingsScreen, CloseDismissesTheWholeStackAndPopsWhenPushed) {
    auto settings = openSettings();
    tap(*settings->navigationItem().rightBarButtonItem()->customView());
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    auto root = std::make_shared<platform::UIViewController>();
    stack = platform::UINavigationController::initWithRootViewController(root);
    presenter->presentViewController(stack, false);
    settings = std::make_shared<SetUpViewController>();
    stack->pushViewController(settings, false);
    settle();
    // Pushed onto another stack, close pops back to that stack's root and leaves the stack
    // presented, where closing as the root had dismissed the whole stack.
    settings->clickedClose();
    settle();
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_EQ(presenter->presentedViewController(), stack);
}

}  // namespace
}  // namespace velorin

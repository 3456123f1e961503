/*
 * Checks the host command line through four kinds of test: a table of argument lists, each paired
 * with the change it should make to a default HostOptions; a table of refused argument lists, each
 * paired with part of the expected error text; a check that the help text names each option; and a
 * check that applyHostOptions points the app folders, main bundle, main screen and camera list at
 * the given values. parseHostOptions returns a variant holding either HostOptions or
 * HostOptionsError, so each parse test first checks which alternative it got. The last test
 * changes process-wide objects and sets them back at its end.
 */
#include <gtest/gtest.h>

#include "platform/camera/AVCaptureDevice.h"
#include "platform/host/HostOptions.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/ui/UIScreen.h"
#include "support/TempDir.h"

namespace platform {
namespace {

// One accepted command line: name becomes the test name, and expectedChange edits a
// default-constructed HostOptions into what parsing arguments should give, so each case states
// only the fields it changes.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(HostOptions&)> expectedChange;
};

// Lets GoogleTest print a case by its name instead of its raw bytes when a test fails.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class HostOptionParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HostOptionParsing, ReadsTheOptions) {
    HostOptions expected;
    // The expectation starts from the defaults, so a case whose change does nothing, like
    // NoneGivesTheDefaultScreen, asserts that an empty argument list leaves every field at its
    // default.
    GetParam().expectedChange(expected);

    const auto parsed = parseHostOptions(GetParam().arguments);

    // ASSERT rather than EXPECT: std::get on the wrong alternative throws, so the comparison below
    // must not run after a refusal, and the refusal's message is printed instead.
    ASSERT_TRUE(std::holds_alternative<HostOptions>(parsed)) << std::get<HostOptionsError>(parsed).message;
    EXPECT_EQ(std::get<HostOptions>(parsed), expected);
}

// A value can follow its option as a separate argument (--size 320x480) or be joined with an
// equals sign (--resources=/opt/res); the screenshot subcommand comes first and may be followed by
// further options.
INSTANTIATE_TEST_SUITE_P(
    Options, HostOptionParsing,
    ::testing::Values(
        ParseCase{"NoneGivesTheDefaultScreen", {}, [](HostOptions&) {}},
        ParseCase{"DataDir", {"--data-dir", "/tmp/data"}, [](HostOptions& o) { o.dataDirectory = "/tmp/data"; }},
        ParseCase{"ResourcesWithEquals", {"--resources=/opt/res"}, [](HostOptions& o) { o.resourceDirectory = "/opt/res"; }},
        ParseCase{"Size", {"--size", "320x480"}, [](HostOptions& o) { o.screenSize = {320, 480}; }},
        ParseCase{"FractionalScale", {"--scale=1.5"}, [](HostOptions& o) { o.scale = 1.5; }},
        ParseCase{"Headless", {"--headless"}, [](HostOptions& o) { o.headless = true; }},
        ParseCase{"ScreenshotOption", {"--screenshot", "out.png"}, [](HostOptions& o) { o.screenshotPath = "out.png"; }},
        ParseCase{"ScreenshotSubcommand",
                  {"screenshot", "out.png", "--scale", "3"},
                  [](HostOptions& o) {
                      o.screenshotPath = "out.png";
                      o.scale = 3;
                  }},
        ParseCase{"Help", {"-h"}, [](HostOptions& o) { o.showHelp = true; }},
        ParseCase{"Camera", {"--camera", "faces/"}, [](HostOptions& o) { o.cameraPath = "faces/"; }},
        ParseCase{"Everything",
                  {"--headless", "--size", "414x736", "--scale", "3", "--data-dir", "d", "--resources", "r"},
                  [](HostOptions& o) {
                      // All options together: each sets its own field, and none clears a field set
                      // by another.
                      o.headless = true;
                      o.screenSize = {414, 736};
                      o.scale = 3;
                      o.dataDirectory = "d";
                      o.resourceDirectory = "r";
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused command line and a piece of text its error message must contain; only a substring is
// checked, so the wording around it may change.
struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* messagePart;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class HostOptionRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HostOptionRefusals, SayWhatIsWrong) {
    const auto parsed = parseHostOptions(GetParam().arguments);

    ASSERT_TRUE(std::holds_alternative<HostOptionsError>(parsed));
    // find returns npos when the part is absent; the full message is printed on failure so the
    // actual wording can be seen.
    EXPECT_NE(std::get<HostOptionsError>(parsed).message.find(GetParam().messagePart), std::string::npos)
        << std::get<HostOptionsError>(parsed).message;
}

// Refusals cover an unknown option, a value missing at the end of the list or left empty after the
// equals sign, sizes without a height, with a sign or with trailing text, scales of 0, 50 or
// words, and a screenshot subcommand placed after an option, which is then read as an unknown
// option.
INSTANTIATE_TEST_SUITE_P(
    Refusals, HostOptionRefusals,
    ::testing::Values(RefusalCase{"UnknownOption", {"--fullscreen"}, "unknown option \"--fullscreen\""},
                      RefusalCase{"MissingValue", {"--scale"}, "--scale wants a value"},
                      RefusalCase{"EmptyValue", {"--data-dir="}, "--data-dir wants a value"},
                      RefusalCase{"SizeWithoutHeight", {"--size", "375"}, "--size wants"},
                      RefusalCase{"NegativeSize", {"--size", "-375x667"}, "--size wants"},
                      RefusalCase{"SizeWithJunk", {"--size", "375x667px"}, "--size wants"},
                      RefusalCase{"ZeroScale", {"--scale", "0"}, "--scale wants"},
                      RefusalCase{"HugeScale", {"--scale", "50"}, "--scale wants"},
                      RefusalCase{"TextScale", {"--scale", "two"}, "--scale wants"},
                      RefusalCase{"SubcommandNotFirst", {"--headless", "screenshot", "x.png"}, "unknown option \"screenshot\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The help text built for a program name must contain every option in this list and the subcommand
// form; a newly added option fails here only once it is added to the list too.
TEST(HostOptionsHelp, ListsEveryOption) {
    const std::string help = hostOptionsHelp("velorin");

    for (const char* option : {"--data-dir", "--resources", "--size", "--scale", "--headless", "--screenshot", "--camera",
                               "--help", "screenshot OUT.png"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// applyHostOptions writes into shared objects (the data root, the main bundle, the main screen and
// the camera list), so the test saves the bundle's resource path first and resets all four at its
// end for the tests that run after it.
TEST(HostOptionsApplied, PointThePlatformAtTheFoldersAndScreen) {
    testsupport::TempDir data;
    testsupport::TempDir resources;
    const std::string previousResources = Bundle::main().resourcePath();
    HostOptions options;
    options.dataDirectory = data.path();
    options.resourceDirectory = resources.path();
    options.screenSize = {320, 480};
    options.scale = 3;
    options.cameraPath = resources.file("face.jpg");

    applyHostOptions(options);

    EXPECT_EQ(AppFolders::dataRoot(), data.path());
    EXPECT_EQ(Bundle::main().resourcePath(), resources.path());
    EXPECT_EQ(UIScreen::mainScreen().bounds(), Rect(0, 0, 320, 480));
    EXPECT_EQ(UIScreen::mainScreen().scale(), 3);
    // The camera path becomes the single capture device, identified by that same path.
    const auto cameras = AVCaptureDevice::devices();
    ASSERT_EQ(cameras.size(), 1U);
    EXPECT_EQ(cameras.front()->uniqueID(), resources.file("face.jpg"));
    // Resets each changed object: no picture cameras, an empty data root, the saved resource path,
    // and a 375 x 667 screen at scale 2.
    AVCaptureDevice::usePictureCameras({});
    AppFolders::setDataRoot("");
    Bundle::main().setResourcePath(previousResources);
    UIScreen::mainScreen().setBounds(Rect(0, 0, 375, 667));
    UIScreen::mainScreen().setScale(2);
}

}  // namespace
}  // namespace platform

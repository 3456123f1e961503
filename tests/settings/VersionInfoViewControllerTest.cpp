/*
 * Tests the version screen pushed onto a navigation stack, with the session from the shared
 * fixture as its data source. The label shows the record's app version. The update button shows
 * only when the session's new-version flag was set before loading, and it opens only web addresses
 * through the application's URL opener. Three quick taps on the label switch it to the record's
 * UUID for good. Taps are spaced by advancing the manual clock, and pauses by advancing the run
 * loop.
 */
#include "settings/VersionInfoViewController.h"

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace velorin {
namespace {

constexpr const char* kStorePage = "https://store.example/app/velorin/id1";

class VersionScreen : public settingstest::PushedScreenTest {
protected:
    std::shared_ptr<VersionInfoViewController> open() { return push<VersionInfoViewController>("版本信息"); }

    // Each tap runs to idle and then the manual clock moves 0.1 seconds, so three taps span 0.2
    // seconds of clock time.
    void tapTimes(const platform::UIView& view, int times) {
        for (int tap = 0; tap < times; ++tap) {
            this->tap(view);
            clock->advanceBy(0.1);
        }
    }
    // Long enough after a tap for the next one to start a new run.
    void pause() { platform::RunLoop::main().advance(2.0); }
};

TEST_F(VersionScreen, ShowsTheAppVersionUnderItsTitle) {
    const auto screen = open();

    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(screen->title(), "版本信息");
    // The screen reads its data from the application's delegate, which the fixture set to the
    // session.
    EXPECT_EQ(screen->delegateShareData(), session);
    ASSERT_NE(screen->versionLabel(), nullptr);
    // The fixture's record has appVersion 1.0.0, so the label is the fixed prefix followed by that
    // value.
    EXPECT_EQ(screen->versionLabel()->text(), "版本号：1.0.0");
    EXPECT_TRUE(screen->versionLabel()->isUserInteractionEnabled());
    EXPECT_TRUE(screen->versionLabel()->window() != nullptr);
}

struct UpdateCase {
    bool newerVersion;
    bool buttonShown;
};

class UpdateButton : public VersionScreen, public testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateButton, ShowsOnlyWhenTheStoreCheckFoundANewerVersion) {
    // Both setters run before open, since the flag is read only when the screen loads.
    session->setFindNewVersionFlag(GetParam().newerVersion);
    session->setAppDownloadAddress(kStorePage);

    const auto screen = open();

    ASSERT_NE(screen->versionUpdateButton(), nullptr);
    EXPECT_EQ(!screen->versionUpdateButton()->isHidden(), GetParam().buttonShown);
}

INSTANTIATE_TEST_SUITE_P(Flags, UpdateButton, testing::Values(UpdateCase{false, false}, UpdateCase{true, true}));

TEST_F(VersionScreen, TheUpdateButtonOpensTheStorePage) {
    session->setFindNewVersionFlag(true);
    session->setAppDownloadAddress(kStorePage);
    const auto screen = open();

    tap(*screen->versionUpdateButton());

    EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
}

TEST_F(VersionScreen, AStorePageThatIsNoWebAddressOpensNothing) {
    session->setFindNewVersionFlag(true);
    // A file address is refused: nothing reaches the URL opener, and a log line says so.
    session->setAppDownloadAddress("file:///etc/passwd");
    const auto screen = open();
    const platform::SystemLogCapture log;

    tap(*screen->versionUpdateButton());

    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("The store page is not opened"));
}

TEST_F(VersionScreen, TheFlagIsReadOnceWhenTheScreenLoads) {
    const auto screen = open();
    // Setting the flag after the screen loaded and letting the run loop settle still leaves the
    // button hidden.
    session->setFindNewVersionFlag(true);
    settle();
    EXPECT_TRUE(screen->versionUpdateButton()->isHidden());
}

TEST_F(VersionScreen, ThreeTapsOnTheVersionShowTheUserIdForGood) {
    const auto screen = open();
    const auto& label = *screen->versionLabel();

    // Two taps and then a two-second pause fall short of three, so the version text stays.
    tapTimes(label, 2);
    pause();
    EXPECT_EQ(label.text(), "版本号：1.0.0");

    tapTimes(label, 3);
    EXPECT_EQ(label.text(), "ID:0123456789ABCDEF");
    pause();
    // After the switch, a single tap and then another run of three keep showing the identifier.
    tapTimes(label, 1);
    pause();
    EXPECT_EQ(label.text(), "ID:0123456789ABCDEF");
    tapTimes(label, 3);
    EXPECT_EQ(label.text(), "ID:0123456789ABCDEF");
}

TEST_F(VersionScreen, AnEmptyRecordShowsTheTextsAlone) {
    // Empty UUID and appVersion values leave only the fixed prefixes on the label.
    session->setDeviceInfo(platform::makeSharedMap({{"UUID", ""}, {"appVersion", ""}}));
    const auto screen = open();
    EXPECT_EQ(screen->versionLabel()->text(), "版本号：");

    tapTimes(*screen->versionLabel(), 3);

    EXPECT_EQ(screen->versionLabel()->text(), "ID:");
}

TEST_F(VersionScreen, WithoutARecordTheTextsStandAlone) {
    // With no record at all, the label shows just the version prefix.
    session->setDeviceInfo(nullptr);
    const auto screen = open();
    EXPECT_EQ(screen->versionLabel()->text(), "版本号：");
}

}  // namespace
}  // namespace velorin

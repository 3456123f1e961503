/*
 * Drives AppDelegate's real store version check against a loopback lookup server and checks what
 * follows: the found flag, the recorded store page, log lines, the update alert with its three
 * buttons and what each does, and the stored date that keeps the alert away. The StoreCheck
 * fixture wires the session into a visible window and navigation stack, records every address
 * handed to other apps, and captures the system log. Each test sets the server's answer first. It
 * then calls check(), which waits for the lookup to finish and lets the main loop step once more
 * before the test looks at the alert.
 */
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/values/Json.h"
#include "settings/VersionInfoViewController.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

using platform::Map;
using platform::Value;

constexpr const char* kLookupPath = "/store/lookup";
constexpr const char* kStorePage = "https://store.example/app/velorin/id1";
constexpr const char* kNotes = "1. 新的眉形模板\n2. 修复了保存照片的问题";
constexpr double kMinute = 60;

// The store lookup on loopback: it answers every POST with the body and status it was given and
// keeps what it was sent.
class StoreLookup {
public:
    // The handler runs on the server's own thread, so every field it touches is guarded by mutex_
    // and read only through the locked accessors.
    StoreLookup() {
        server_.server().Post(kLookupPath, [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard lock(mutex_);
            received_.push_back(request.body);
            // The status is whatever answer() last set, so a test can pair an error status with a
            // valid body.
            response.status = status_;
            response.set_content(answer_, "application/json");
        });
        server_.start();
    }

    void answer(std::string body, int status = 200) {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(body);
        status_ = status;
    }
    std::vector<std::string> received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    std::string url() const { return server_.url(kLookupPath); }

private:
    mutable std::mutex mutex_;
    std::string answer_ = "{}";
    int status_ = 200;
    std::vector<std::string> received_;
    // Declared last, so it is constructed after the fields its handler uses and destroyed before
    // them.
    testsupport::LoopbackServer server_;
};

// Wraps one entry as {"results":[entry]}, the shape the check reads.
std::string entryAnswer(const Map& entry) { return platform::toJson(Map{{"results", platform::List{entry}}}); }

std::string newerAnswer(const std::string& trackViewUrl = kStorePage) {
    // A version of 999.0 is above the bundle's version in these tests, so this answer counts as
    // newer.
    return entryAnswer(Map{{"version", "999.0"}, {"trackViewUrl", trackViewUrl}, {"releaseNotes", kNotes}});
}

// The application's delegate with its session (the launch's fixture, with a delegate whose store
// check is the real one), a visible window whose root stack holds a plain screen, fresh settings,
// and the addresses handed to other apps.
class StoreCheck : public testing::AppTest {
protected:
    // Defaults are reset before the session becomes the delegate. The window is shown, given its
    // root stack and handed to the session with that stack, and then runUntilIdle lets the work
    // queued by this setup run.
    void SetUp() override {
        AppTest::SetUp();
        platform::UserDefaults::resetStandardForTesting();
        application().setDelegate(session);
        // The opener only records the address and reports success, so no test opens anything for
        // real.
        application().setURLOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        window->makeKeyAndVisible();
        window->setRootViewController(stack);
        session->setWindow(window);
        session->setNavController(stack);
        platform::RunLoop::main().runUntilIdle();
    }

    // The root stack comes off the window and the opener is cleared before the base fixture tears
    // down.
    void TearDown() override {
        window->setRootViewController(nullptr);
        application().setURLOpener(nullptr);
        platform::UserDefaults::resetStandardForTesting();
        AppTest::TearDown();
    }

    // Runs the check against the lookup and waits until its answer has been handled.
    void check(const std::string& address) {
        session->checkVersion(address);
        // A fatal assertion here returns only from this helper, so the calling test carries on and
        // its own expectations then fail.
        ASSERT_NE(session->storeLookup(), nullptr);
        ASSERT_TRUE(platform::RunLoop::main().runUntil([this] { return session->storeLookup()->isFinished(); }));
        // One more step of the main loop after the lookup finishes, in which the answer is handled
        // and any alert presented.
        platform::RunLoop::main().advance(1);
    }
    void check() { check(lookup.url()); }

    std::optional<platform::VisibleAlert> alert() const { return platform::visibleAlert(*window); }
    // Finds the button by its title, taps its centre through the window as a user would, and
    // advances the main loop so the action runs. A missing title is a non-fatal failure.
    void touchAlertButton(const std::string& title) {
        const auto shown = alert();
        ASSERT_TRUE(shown.has_value());
        for (std::size_t index = 0; index < shown->buttonTitles.size(); ++index) {
            if (shown->buttonTitles[index] == title) {
                window->tap(shown->buttonCentre(index));
                platform::RunLoop::main().advance(1);
                return;
            }
        }
        ADD_FAILURE() << "the alert has no button " << title;
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    static std::string appVersion() {
        return platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    }

    // Built from the AppTest fixture's service clients. They exist already, because base-class
    // members are initialised before derived ones.
    std::shared_ptr<AppDelegate> session =
        std::make_shared<AppDelegate>(ServiceClients{weChat, analytics, community, shareKit, push});
    std::shared_ptr<platform::UIWindow> window =
        std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
    std::shared_ptr<platform::UINavigationController> stack =
        platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
    // Its server starts when the fixture is constructed, before SetUp runs.
    StoreLookup lookup;
    std::vector<std::string> opened;
    // Captures system log lines for the whole test; the tests search them for result:0 and
    // result:1.
    platform::SystemLogCapture log;
};

TEST_F(StoreCheck, PostsAnEmptyBodyAndOffersANewerVersionWithItsReleaseNotes) {
    lookup.answer(newerAnswer());

    check();

    // A single request with an empty body: the check posts once and sends no data.
    EXPECT_EQ(lookup.received(), std::vector<std::string>{""});
    EXPECT_TRUE(session->findNewVersionFlag());
    EXPECT_EQ(session->appDownloadAddress(), kStorePage);
    EXPECT_TRUE(log.contains("result:1"));
    const auto shown = alert();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, "版本升级");
    EXPECT_EQ(shown->message, kNotes);
    EXPECT_EQ(shown->buttonTitles, (std::vector<std::string>{"立即升级", "不再提醒", "稍后升级"}));
    const auto controller = std::dynamic_pointer_cast<platform::UIAlertController>(stack->presentedViewController());
    ASSERT_NE(controller, nullptr);
    // The notes are set as attributed text, so its font, alignment and line spacing are checked
    // besides the plain message.
    ASSERT_TRUE(controller->attributedMessage().has_value());
    EXPECT_EQ(controller->attributedMessage()->string, kNotes);
    EXPECT_EQ(controller->attributedMessage()->font, platform::UIFont::systemFontOfSize(14));
    EXPECT_EQ(controller->attributedMessage()->paragraphStyle.alignment, platform::NSTextAlignment::Left);
    EXPECT_EQ(controller->attributedMessage()->paragraphStyle.lineSpacing, 2.0);
    EXPECT_EQ(controller->actions()[2].style(), platform::UIAlertActionStyle::Cancel);
}

class AnyStatus : public StoreCheck, public ::testing::WithParamInterface<int> {};

TEST_P(AnyStatus, IsReadAsAnAnswer) {
    lookup.answer(newerAnswer(), GetParam());

    check();

    EXPECT_TRUE(session->findNewVersionFlag());
    EXPECT_TRUE(alert().has_value());
}

// A 404 or a 500 carrying a newer version still shows the alert, so the body decides whatever the
// status.
INSTANTIATE_TEST_SUITE_P(Statuses, AnyStatus, ::testing::Values(200, 404, 500));

struct QuietCase {
    const char* name;
    std::string body;
    bool logsResult;

    friend void PrintTo(const QuietCase& c, std::ostream* out) { *out << c.name; }
};

class QuietAnswer : public StoreCheck, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietAnswer, RecordsNothingAndShowsNothing) {
    lookup.answer(GetParam().body);

    check();

    EXPECT_FALSE(session->findNewVersionFlag());
    EXPECT_EQ(session->appDownloadAddress(), "");
    EXPECT_FALSE(alert().has_value());
    // logsResult separates the cases. A body that is not an object with a results list logs
    // nothing, while a results list whose entry has no usable newer version logs result:0.
    EXPECT_EQ(log.contains("result:0"), GetParam().logsResult);
    EXPECT_FALSE(log.contains("result:1"));
}

// Only the last four cases reach an entry: a version of 0.0.0, no version, a numeric version and a
// non-object entry are all not newer.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuietAnswer,
    ::testing::Values(QuietCase{"not JSON", "<html>store closed</html>", false}, QuietCase{"empty body", "", false},
                      QuietCase{"no results", R"({"resultCount":0})", false},
                      QuietCase{"empty results", R"({"resultCount":0,"results":[]})", false},
                      QuietCase{"results not a list", R"({"results":{"version":"9.0"}})", false},
                      QuietCase{"a list, not an object", R"([{"version":"9.0"}])", false},
                      QuietCase{"version 0", entryAnswer(Map{{"version", "0.0.0"}, {"trackViewUrl", kStorePage}}),
                                true},
                      QuietCase{"no version", entryAnswer(Map{{"trackViewUrl", kStorePage}}), true},
                      QuietCase{"version not text", entryAnswer(Map{{"version", 999}}), true},
                      QuietCase{"entry not an object", R"({"results":["999.0"]})", true}));

TEST_F(StoreCheck, TheAppsOwnVersionIsNotNewer) {
    // With an empty bundle version any entry would compare as newer, since "1.0" against "" is
    // newer, so the test first requires a version.
    ASSERT_FALSE(appVersion().empty());
    lookup.answer(entryAnswer(Map{{"version", appVersion()}, {"trackViewUrl", kStorePage}, {"releaseNotes", kNotes}}));

    check();

    EXPECT_FALSE(session->findNewVersionFlag());
    EXPECT_TRUE(log.contains("result:0"));
}

TEST_F(StoreCheck, ALookupWithoutAnswerIsLetGoWithoutAWord) {
    // Nothing answers at this address, so the lookup ends in an error and the check writes no
    // flag, no alert and no result line.
    check("http://127.0.0.1:9/store/lookup");

    EXPECT_TRUE(session->storeLookup()->error().has_value());
    EXPECT_FALSE(session->findNewVersionFlag());
    EXPECT_FALSE(alert().has_value());
    EXPECT_FALSE(log.contains("result:"));
}

TEST_F(StoreCheck, UpdateNowOpensTheStorePage) {
    lookup.answer(newerAnswer());
    check();

    // The first button opens the recorded store page once and stores no silencing date.
    touchAlertButton("立即升级");

    EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
    EXPECT_FALSE(alert().has_value());
    EXPECT_TRUE(defaults().objectForKey("updateAlertDate").isNull());
}

class UnsafeStorePage : public StoreCheck, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafeStorePage, IsRecordedButNeverOpened) {
    // The page is recorded from the answer and the flag is set, but tapping the first button only
    // logs and closes the alert, following openStorePage's rules.
    lookup.answer(newerAnswer(GetParam()));
    check();
    EXPECT_TRUE(session->findNewVersionFlag());

    touchAlertButton("立即升级");

    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("The store page is not opened"));
    EXPECT_FALSE(alert().has_value());
}

// Script and file schemes, a non-web scheme and an empty address are all refused by openStorePage.
INSTANTIATE_TEST_SUITE_P(Addresses, UnsafeStorePage,
                         ::testing::Values("javascript:alert(document.cookie)", "file:///etc/passwd",
                                           "itms-apps://itunes.example/app/id1", ""));

TEST_F(StoreCheck, MissingStorePageAndNotesStillRecordTheNewerVersion) {
    // A trackViewUrl that is a map, together with no releaseNotes, still sets the flag; the
    // address and the alert message both fall back to empty text.
    lookup.answer(entryAnswer(Map{{"version", "999.0"}, {"trackViewUrl", Value(Map{})}}));

    check();

    EXPECT_TRUE(session->findNewVersionFlag());
    EXPECT_EQ(session->appDownloadAddress(), "");
    const auto shown = alert();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->message, "");
}

TEST_F(StoreCheck, LaterStoresNothingAndTheNextLaunchAsksAgain) {
    lookup.answer(newerAnswer());
    check();
    // The third button closes the alert without opening anything or storing a date, so a check a
    // minute later shows it again.
    touchAlertButton("稍后升级");
    EXPECT_FALSE(alert().has_value());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(defaults().objectForKey("updateAlertDate").isNull());

    clock->advanceBy(kMinute);
    check();

    EXPECT_TRUE(alert().has_value());
}

TEST_F(StoreCheck, DoNotRemindKeepsTheAlertAwayFor72Minutes) {
    lookup.answer(newerAnswer());
    check();
    // The stored date must lie between this moment before the tap and one second after it.
    const double touched = clock->now();
    touchAlertButton("不再提醒");
    const Value storedValue = defaults().objectForKey("updateAlertDate");
    const platform::Date* stored = storedValue.date();
    ASSERT_NE(stored, nullptr);
    const double pressed = stored->secondsSince1970;
    EXPECT_GE(pressed, touched);
    EXPECT_LE(pressed, touched + 1);
    EXPECT_FALSE(alert().has_value());

    // At 71 minutes the alert stays hidden. The flag is cleared first to show that the check still
    // records the newer version, and the stored date must be left untouched.
    clock->setNow(pressed + 71 * kMinute);
    session->setFindNewVersionFlag(false);
    check();
    EXPECT_FALSE(alert().has_value());
    EXPECT_TRUE(session->findNewVersionFlag());
    EXPECT_EQ(defaults().objectForKey("updateAlertDate"), Value(platform::Date{pressed}));

    // At 73 minutes the date has run out: the alert shows again and the stored date is removed.
    clock->setNow(pressed + 73 * kMinute);
    check();
    EXPECT_TRUE(alert().has_value());
    EXPECT_TRUE(defaults().objectForKey("updateAlertDate").isNull());
}

struct StoredDateCase {
    const char* name;
    // Seconds from the moment of the check, or a value of its own.
    std::variant<double, Value> stored;
    // shows tells whether the alert appears; kept tells whether the stored date survives the check
    // or must be removed.
    bool shows;
    bool kept;

    friend void PrintTo(const StoredDateCase& c, std::ostream* out) { *out << c.name; }
};

class StoredAlertDate : public StoreCheck, public ::testing::WithParamInterface<StoredDateCase> {};

TEST_P(StoredAlertDate, DecidesWhetherTheAlertShows) {
    // An offset becomes a date relative to the test clock's now; a Value is stored as given.
    const auto* offset = std::get_if<double>(&GetParam().stored);
    const Value stored = offset != nullptr ? Value(platform::Date{clock->now() + *offset})
                                           : std::get<Value>(GetParam().stored);
    defaults().setObject("updateAlertDate", stored);
    lookup.answer(newerAnswer());

    check();

    EXPECT_EQ(alert().has_value(), GetParam().shows);
    EXPECT_TRUE(session->findNewVersionFlag());
    EXPECT_EQ(defaults().objectForKey("updateAlertDate"), GetParam().kept ? stored : Value());
    // Reloading the standard defaults must still give no date, as the failure message says the
    // removal is written at once.
    if (!GetParam().kept) {
        platform::UserDefaults::resetStandardForTesting();
        EXPECT_TRUE(defaults().objectForKey("updateAlertDate").isNull()) << "the removal was not written at once";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, StoredAlertDate,
    ::testing::Values(StoredDateCase{"just now", 0.0, false, true},
                      StoredDateCase{"71 minutes ago", -71 * kMinute, false, true},
                      StoredDateCase{"exactly 72 minutes ago", -72 * kMinute, false, true},
                      StoredDateCase{"72 minutes and a second ago", -72 * kMinute - 1, true, false},
                      StoredDateCase{"73 minutes ago", -73 * kMinute, true, false},
                      StoredDateCase{"a day ahead", 24 * 60 * kMinute, false, true},
                      StoredDateCase{"not a date", Value("yesterday"), true, false}));

TEST_F(StoreCheck, ShowsOverAScreenThatTheRootStackPresents) {
    const auto startPage = std::make_shared<platform::UIViewController>();
    // The root stack already presents a screen, so the alert must be presented by that topmost
    // screen.
    stack->presentViewController(startPage, false);
    lookup.answer(newerAnswer());

    check();

    EXPECT_NE(std::dynamic_pointer_cast<platform::UIAlertController>(startPage->presentedViewController()), nullptr);
    EXPECT_TRUE(alert().has_value());
}

TEST_F(StoreCheck, ALongNoteLeavesTheButtonsOnTheWindow) {
    std::string notes;
    // 200 lines of notes make a message much taller than the screen.
    for (int line = 0; line < 200; ++line) {
        notes += "修复了一些问题，提升了稳定性。\n";
    }
    lookup.answer(entryAnswer(Map{{"version", "999.0"}, {"trackViewUrl", kStorePage}, {"releaseNotes", notes}}));

    check();

    const auto shown = alert();
    ASSERT_TRUE(shown.has_value());
    // Every button frame must lie inside the window, and the first button must still open the
    // page.
    for (const platform::Rect& button : shown->buttonFrames) {
        EXPECT_GE(button.minY(), 0);
        EXPECT_LE(button.maxY(), window->bounds().maxY());
    }
    touchAlertButton("立即升级");
    EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
}


TEST_F(StoreCheck, ASilencedAlertStillLeavesTheUpdateButtonOnTheVersionScreen) {
    // Ten minutes old, so the alert stays hidden while the flag and store page are still recorded.
    defaults().setObject("updateAlertDate", platform::Date{clock->now() - 10 * kMinute});
    lookup.answer(newerAnswer());
    check();
    ASSERT_FALSE(alert().has_value());

    const auto versionScreen = std::make_shared<VersionInfoViewController>();
    stack->pushViewController(versionScreen, false);
    platform::RunLoop::main().advance(1);
    const auto button = versionScreen->versionUpdateButton();
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->isHidden());
    // Converted to window coordinates (a null target view) and tapped at its centre, as a user
    // would.
    const platform::Rect frame = button->convertRectToView(button->bounds(), nullptr);
    window->tap({frame.midX(), frame.midY()});
    platform::RunLoop::main().advance(1);

    EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
}

}  // namespace
}  // namespace velorin

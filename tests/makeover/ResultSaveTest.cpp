/*
 * Tests saving the result and what follows the save. SaveEntry wraps either result screen fixture
 * with a fresh pictures folder and a URL opener that records addresses. Saving writes the original
 * photo, when the settings switch is on, and then the result into the app's album, and shows a
 * popup over a blurred backdrop. Closing the popup schedules a rating prompt three seconds after
 * the close transition. evaluateFlag and evaluateAlertDate in the user defaults decide whether
 * that prompt comes. The tests move the manual clock and run loop to check those timings.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultScreenHarness.h"
#include "config/ParameterTable.h"
#include "config/loadParameterPlist.h"
#include "home/WebViewController.h"
#include "makeover/AdviseViewController.h"
#include "makeover/SaveViewController.h"
#include "platform/image/PhotoAlbum.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/photos/PhotoLibraryScan.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/values/PropertyList.h"
#include "support/TempDir.h"

namespace uploadscreen {
namespace {

using Texts = std::vector<std::string>;

constexpr double kHour = 3600;

// What the save entry needs around the result screen: a photo album in a fresh folder and the
// addresses the app opens in other apps recorded.
template <class Base>
class SaveEntry : public Base {
protected:
    // The base fixture is set up first, and only then is the pictures folder and URL opener put in
    // place.
    void SetUp() override {
        Base::SetUp();
        platform::PicturesFolder::setPath(pictures_.path());
        // Records every address the app opens and reports success, so no other app is involved.
        platform::UIApplication::sharedApplication().setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }

    void TearDown() override {
        // Pending album writes finish before the folder path is cleared, so they cannot land in a
        // path the next test owns.
        platform::PhotoAlbum::shared().waitUntilWritten();
        platform::PicturesFolder::setPath("");
        platform::UIApplication::sharedApplication().setURLOpener(nullptr);
        Base::TearDown();
    }

    // The app's album is the Velorin folder inside the test's pictures folder.
    std::string album() const { return pictures_.file("Velorin"); }

    // The pictures in the album, oldest first, as their pixel sizes.
    std::vector<cv::Size> picturesSaved() const {
        // Album writes finish in the background, so they are waited for before the folder is
        // listed.
        platform::PhotoAlbum::shared().waitUntilWritten();
        auto names = platform::listDirectory(album()).value_or(Texts{});
        // The sorted file names stand for the oldest-first order.
        std::sort(names.begin(), names.end());
        std::vector<cv::Size> sizes;
        for (const std::string& name : names) {
            const auto image = platform::UIImage::imageWithContentsOfFile(album() + "/" + name);
            // A file that does not load counts as a 0 by 0 size, so it still shows up in the list.
            sizes.push_back(image ? cv::Size(image->pixelWidth(), image->pixelHeight()) : cv::Size());
        }
        return sizes;
    }

    static cv::Size sizeOf(const platform::UIImagePtr& image) { return {image->pixelWidth(), image->pixelHeight()}; }

    std::shared_ptr<velorin::SaveViewController> popup() const {
        // Null when no popup is shown or when the popup shown is not the save popup.
        return std::dynamic_pointer_cast<velorin::SaveViewController>(this->result->popupPresenter().shownPopup());
    }

    void save() {
        this->touch(*this->result->SaveAndShare());
        this->finishAnimations();
    }

    // A tap on the blurred screen beside the popup, and the close that follows.
    void tapBesideThePopup() {
        // The point (20, 100) lies on the backdrop, outside the popup.
        this->window->tap({20, 100});
        this->finishAnimations();
    }

    // From the tap that closes the popup, the time to just before the prompt is due, and to it.
    static constexpr double kJustBeforeThePrompt = platform::PopupPresenter::kTransitionDuration + 2.98;
    static constexpr double kPromptDue = platform::PopupPresenter::kTransitionDuration + 3.02;

    void closeThePopupAndWait(double seconds) {
        // Advancing the main run loop by `seconds` runs whatever falls due in that time.
        this->window->tap({20, 100});
        platform::RunLoop::main().advance(seconds);
    }

    std::optional<platform::VisibleAlert> prompt() const {
        const auto shown = this->alert();
        // The rating prompt is told apart from other alerts by its title.
        return shown && shown->title == "(⊙＿⊙)" ? shown : std::nullopt;
    }

    void answerPrompt(const std::string& choice) {
        const auto shown = prompt();
        ASSERT_TRUE(shown.has_value()) << "no rating prompt on show";
        const auto found = std::find(shown->buttonTitles.begin(), shown->buttonTitles.end(), choice);
        ASSERT_NE(found, shown->buttonTitles.end());
        // Taps at the centre of the button whose title matches, found by its index in the alert's
        // buttons.
        this->window->tap(shown->buttonCentre(static_cast<std::size_t>(found - shown->buttonTitles.begin())));
        this->finishAnimations();
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // The user defaults as the file on disk holds them.
    static platform::Map defaultsOnDisk() {
        // A missing or unparsable file, or one whose top level is not a map, counts as an empty
        // map.
        const auto bytes = platform::readFile(defaults().filePath());
        const auto parsed = bytes ? platform::parsePropertyList(*bytes) : std::nullopt;
        return parsed && parsed->map() != nullptr ? *parsed->map() : platform::Map();
    }

    Texts opened;

private:
    testsupport::TempDir pictures_;
};

using SaveOnTheFakeServer = SaveEntry<FakeServerResultScreen>;
using SaveOnTheReferenceServer = SaveEntry<ReferenceResultScreen>;

// The second switch of the settings' first section turns on keeping the photo. The original is
// written first, then the result.
TEST_F(SaveOnTheReferenceServer, WithThePhotoSwitchOnWritesThePhotoThenTheResultAndShowsThePopup) {
    session->setSetup_main_section0(platform::makeSharedList({false, true}));
    ASSERT_NE(openResultScreen(), nullptr);

    save();

    EXPECT_EQ(picturesSaved(), (std::vector<cv::Size>{sizeOf(session->getImage()), sizeOf(session->makeUpImage())}));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->imageView()->image(), session->makeUpImage());
    EXPECT_TRUE(result->popupPresenter().backdrop()->isBlurred());
    EXPECT_TRUE(result->makeupSaveFlag());
    // A save logs exactly one analytics event.
    EXPECT_EQ(analyticsEvents(), Texts{"saveAndShare"});
}

TEST_F(SaveOnTheFakeServer, WithThePhotoSwitchOffWritesOnlyTheResult) {
    session->setSetup_main_section0(platform::makeSharedList({false, false}));
    ASSERT_NE(openResultScreen(), nullptr);

    save();

    // With the photo switch off, the album holds only the result.
    EXPECT_EQ(picturesSaved(), std::vector<cv::Size>{sizeOf(session->makeUpImage())});
    EXPECT_NE(popup(), nullptr);
}

TEST_F(SaveOnTheFakeServer, TheSavedResultIsTheNewestPictureOfThePhotoLibrary) {
    ASSERT_NE(openResultScreen(), nullptr);

    save();
    platform::PhotoAlbum::shared().waitUntilWritten();

    const auto library = platform::scanPhotoLibrary(platform::PicturesFolder::path());
    ASSERT_TRUE(library.has_value());
    const std::vector<platform::PhotoFile> newest = platform::newestFirst(*library);
    ASSERT_EQ(newest.size(), 1u);
    // rfind from position 0 checks that the path starts with the album's IMG_ prefix.
    EXPECT_EQ(newest.front().path.rfind(album() + "/IMG_", 0), 0u) << newest.front().path;
}

TEST_F(SaveOnTheFakeServer, AnAlbumThatCannotBeWrittenLogsOneLineAndThePopupStillShows) {
    // A file at the album's path keeps the album folder from being created.
    ASSERT_TRUE(platform::writeFileAtomically(album(), std::string_view("a file where the album should be")));
    ASSERT_NE(openResultScreen(), nullptr);
    platform::SystemLogCapture log;

    save();
    platform::PhotoAlbum::shared().waitUntilWritten();

    const Texts lines = log.lines();
    // The failure gives exactly one log line mentioning the photo album.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("photo album") != std::string::npos; }),
              1);
    EXPECT_NE(popup(), nullptr);
    // A failed write shows no alert.
    EXPECT_FALSE(alert().has_value());
}

TEST_F(SaveOnTheFakeServer, WhileThePopupShowsTheMainControlsTakeNoTouches) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();

    // While the popup shows, touches on these controls are turned off.
    for (const auto& control : {std::static_pointer_cast<platform::UIView>(result->navHomeBtn()),
                                std::static_pointer_cast<platform::UIView>(result->SaveAndShare()),
                                std::static_pointer_cast<platform::UIView>(result->adviseBtn()),
                                std::static_pointer_cast<platform::UIView>(result->table())}) {
        EXPECT_FALSE(control->isUserInteractionEnabled()) << control->className();
    }

    tapBesideThePopup();

    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(result->navHomeBtn()->isUserInteractionEnabled());
    EXPECT_TRUE(result->SaveAndShare()->isUserInteractionEnabled());
}

TEST_F(SaveOnTheFakeServer, TouchesOnThePopupAndItsStickerChooserDoNotCloseIt) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();
    const auto shown = popup();

    // A touch on the popup's own image must not close it.
    touch(*shown->imageView());
    finishAnimations();
    ASSERT_EQ(popup(), shown) << "the popup's own background";

    touch(*shown->catBtn());
    finishAnimations();
    ASSERT_FALSE(shown->table()->isHidden());
    // Row 1 of the sticker chooser, which the cat button opens.
    const auto row = shown->table()->cellForRowAtIndexPath(platform::IndexPath::forRow(1));
    touch(*row);
    finishAnimations();
    EXPECT_EQ(popup(), shown) << "a row of the sticker chooser";
    // Choosing a sticker marks the cat button as chosen.
    EXPECT_EQ(shown->catBtn()->image(), platform::UIImage::imageNamed("btn_cat_1"));

    platform::SystemLogCapture log;
    tapBesideThePopup();
    EXPECT_EQ(popup(), nullptr);
    // A tap on the backdrop closes the popup and logs that it was dismissed.
    EXPECT_TRUE(log.contains("popup view dismissed"));
}

TEST_F(SaveOnTheFakeServer, ATapWithoutAPopupDoesNothing) {
    ASSERT_NE(openResultScreen(), nullptr);
    platform::SystemLogCapture log;

    // A tap on the backdrop area when no popup is shown closes nothing and, five seconds later, no
    // prompt or other alert has come.
    window->tap({20, 100});
    platform::RunLoop::main().advance(5);

    EXPECT_FALSE(log.contains("popup view dismissed"));
    EXPECT_FALSE(alert().has_value());
}

TEST_F(SaveOnTheFakeServer, AfterASaveHomeGoesStraightHome) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();
    closeThePopupAndWait(kPromptDue);
    // Answers the prompt with the choice the Snooze tests also use, so no prompt is left on show.
    answerPrompt("不再提示");

    touch(*result->navHomeBtn());
    finishAnimations();
    const auto home = std::dynamic_pointer_cast<platform::UINavigationController>(result->presentedViewController());
    ASSERT_NE(home, nullptr);
    // After a save, home presents the screen's navigation controller directly, with the web page
    // on top and no question first.
    EXPECT_EQ(home, result->navController());
    EXPECT_NE(std::dynamic_pointer_cast<velorin::WebViewController>(home->topViewController()), nullptr);
}

TEST_F(SaveOnTheFakeServer, ChoosingATemplateAfterTheSaveAsksBeforeGoingHome) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();
    closeThePopupAndWait(kPromptDue);
    answerPrompt("不再提示");

    // Choosing any template after the save, even the one already on show, makes the home button
    // ask first.
    chooseTemplate(currentTemplate());
    touch(*result->navHomeBtn());

    ASSERT_TRUE(alert().has_value());
    EXPECT_EQ(alert()->title, "照片未保存");
}

TEST_F(SaveOnTheFakeServer, TheFirstCloseBringsTheRatingPromptThreeSecondsLater) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();

    // Just before the prompt is due it is not yet shown, and 0.04 seconds later it is.
    closeThePopupAndWait(kJustBeforeThePrompt);
    EXPECT_FALSE(prompt().has_value());
    platform::RunLoop::main().advance(kPromptDue - kJustBeforeThePrompt);

    ASSERT_TRUE(prompt().has_value());
    EXPECT_EQ(prompt()->message, "");
    // The prompt has no message and exactly these three buttons in this order.
    EXPECT_EQ(prompt()->buttonTitles, (Texts{"我要点赞", "我要吐槽", "不再提示"}));
}

class GoingToTheStore : public SaveOnTheFakeServer, public testing::WithParamInterface<const char*> {};

// Either of the first two choices opens the rating address from the parameter list and sets
// evaluateFlag to EVALUATE. After that no close asks again.
TEST_P(GoingToTheStore, OpensTheRatingPageAndEndsTheAsking) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();
    closeThePopupAndWait(kPromptDue);

    answerPrompt(GetParam());

    const std::optional<velorin::ParameterTable> parameters = velorin::loadParameterPlist::loadParameter();
    EXPECT_EQ(opened, Texts{velorin::addressNamed(*parameters, "AppEvalute_URL").value()});
    EXPECT_EQ(defaults().stringForKey("evaluateFlag"), "EVALUATE");
    save();
    // Waits three times as long as the prompt needs, and still no prompt comes.
    closeThePopupAndWait(3 * kPromptDue);
    EXPECT_FALSE(prompt().has_value()) << "no later close asks again";
}

INSTANTIATE_TEST_SUITE_P(Choices, GoingToTheStore, testing::Values("我要点赞", "我要吐槽"));

TEST_F(SaveOnTheFakeServer, AnotherValueOfTheFlagCountsAsNotRatedYet) {
    // Only EVALUATE stops the prompt. Any other value is treated as not rated yet.
    defaults().setString("evaluateFlag", "LATER");
    ASSERT_NE(openResultScreen(), nullptr);
    save();

    closeThePopupAndWait(kPromptDue);

    EXPECT_TRUE(prompt().has_value());
}

// How long after the snooze the prompt would come, and whether it should be asked then.
struct SnoozeCase {
    const char* description;
    // From "不再提示" to the moment the prompt would come.
    double later;
    bool asks;
};

class Snooze : public SaveOnTheFakeServer, public testing::WithParamInterface<SnoozeCase> {};

TEST_P(Snooze, SilencesThePromptForTwoHours) {
    ASSERT_NE(openResultScreen(), nullptr);
    save();
    closeThePopupAndWait(kPromptDue);
    answerPrompt("不再提示");
    // The snooze stores its time under evaluateAlertDate, within 1.5 seconds of now.
    const platform::Value snoozedAt = defaults().objectForKey("evaluateAlertDate");
    ASSERT_NE(snoozedAt.date(), nullptr);
    EXPECT_NEAR(snoozedAt.date()->secondsSince1970, platform::now(), 1.5);

    save();
    const double promptDelay = 3.0;
    // The clock is set so the prompt falls `later` after the snooze. The close then waits
    // kPromptDue, which is the transition plus 3.02 seconds, so the check happens 0.02 seconds
    // past `later`. Just under two hours gives 7199.92 seconds, so no prompt. Just over gives
    // 7200.12 seconds, so the prompt is asked.
    clock->setNow(snoozedAt.date()->secondsSince1970 + GetParam().later - promptDelay -
                  platform::PopupPresenter::kTransitionDuration);
    closeThePopupAndWait(kPromptDue);

    EXPECT_EQ(prompt().has_value(), GetParam().asks) << GetParam().description;
    if (GetParam().asks) {
        // Asking removes the snooze date, and the defaults file on disk no longer has it.
        EXPECT_TRUE(defaults().objectForKey("evaluateAlertDate").isNull());
        EXPECT_FALSE(defaultsOnDisk().contains("evaluateAlertDate")) << "written to disk at once";
    } else {
        // While the prompt stays silent, the snooze date is kept as it was.
        EXPECT_EQ(defaults().objectForKey("evaluateAlertDate"), snoozedAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Later, Snooze,
                         testing::Values(SnoozeCase{"an hour", kHour, false},
                                         SnoozeCase{"just under two hours", 2 * kHour - 0.1, false},
                                         SnoozeCase{"just over two hours", 2 * kHour + 0.1, true},
                                         SnoozeCase{"three hours", 3 * kHour, true}));

TEST_F(SaveOnTheFakeServer, ASnoozeDatedInTheFutureKeepsThePromptAway) {
    // A snooze date ten hours ahead of now keeps the prompt away.
    defaults().setObject("evaluateAlertDate", platform::Date{platform::now() + 10 * kHour});
    ASSERT_NE(openResultScreen(), nullptr);
    save();

    closeThePopupAndWait(kPromptDue);

    EXPECT_FALSE(prompt().has_value());
}

TEST_F(SaveOnTheFakeServer, TheAdviceButtonPushesTheAdviceScreen) {
    ASSERT_NE(openResultScreen(), nullptr);

    touch(*result->adviseBtn());
    finishAnimations();

    // The advice screen is pushed onto the result screen's own navigation stack, not presented.
    EXPECT_NE(std::dynamic_pointer_cast<velorin::AdviseViewController>(result->navigationController()->topViewController()),
              nullptr);
}

}  // namespace
}  // namespace uploadscreen

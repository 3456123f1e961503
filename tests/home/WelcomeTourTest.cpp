/*
 * Tests the welcome tour and the countdown advertisement on the home screen. A first launch stores
 * the launch defaults and arms a paged tour, with page control, skip and start buttons, beneath a
 * full-screen advertisement. The tests advance the main run loop clock, swipe and tap, and then
 * check visibility, subview stacking order, timer state and the stored defaults. Other cases cover
 * when the tour arms from the stored version and flag, edits to Parameter.plist, skipping the
 * advertisement after a makeover, repeated appearances, and where the advertisement picture comes
 * from.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "HomeScreenTestSupport.h"
#include "home/HtmlBundleSlot.h"
#include "home/WebViewController.h"
#include "platform/image/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/values/PropertyList.h"

namespace velorin {
namespace {

using platform::Value;

// Fixture adding helpers over HomeScreenTest for swiping, finding subviews and reading tour and
// advertisement visibility.
class WelcomeTour : public hometest::HomeScreenTest {
protected:
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // Pans horizontally at y = 300 between x = 40 and x = 330. Towards the end means right to
    // left, which moves to the next page; settle lets the scroll finish.
    void swipe(bool towardsTheEnd) {
        const platform::Point left{40, 300};
        const platform::Point right{330, 300};
        delegate->window()->pan(towardsTheEnd ? right : left, towardsTheEnd ? left : right);
        settle();
    }

    // Where a view is among the home screen view's subviews, back to front; -1 when it is not there.
    long placeOf(const std::shared_ptr<platform::UIView>& view) const {
        const auto& subviews = home()->view()->subviews();
        const auto found = std::find(subviews.begin(), subviews.end(), view);
        return found == subviews.end() ? -1 : static_cast<long>(found - subviews.begin());
    }

    // The latest subview with the tag: an advertisement of an earlier appearance lies beneath.
    std::shared_ptr<platform::UIView> latestWithTag(int tag) const {
        const auto& subviews = home()->view()->subviews();
        const auto found = std::find_if(subviews.rbegin(), subviews.rend(),
                                        [tag](const auto& subview) { return subview->tag() == tag; });
        return found == subviews.rend() ? nullptr : *found;
    }
    std::shared_ptr<platform::UIView> adPicture() const { return latestWithTag(WebViewController::kAdPictureTag); }
    std::shared_ptr<platform::UIButton> adSkipButton() const {
        return std::dynamic_pointer_cast<platform::UIButton>(latestWithTag(WebViewController::kAdSkipButtonTag));
    }
    // Needs both the picture and its skip button to be visible. Without a picture it is false, and
    // the button is not looked up.
    bool adShows() const { return adPicture() && !adPicture()->isHidden() && !adSkipButton()->isHidden(); }

    // Ending the tour clears PScrollView(), and the pointer alone is not enough, so the pager must
    // also still be a subview.
    bool tourShows() const { return home()->PScrollView() && placeOf(home()->PScrollView()) >= 0; }

};

TEST_F(WelcomeTour, FirstLaunchArmsTheTourUnderTheAdvertisement) {
    launchHome();

    EXPECT_TRUE(defaults().boolForKey("welcomePageFlag"));
    EXPECT_EQ(defaults().stringForKey("currentHtmlFile"), "file_0");
    EXPECT_EQ(defaults().stringForKey("defaultVersion"), "1.0.0");
    EXPECT_EQ(defaults().objectForKey("httpVersion"), Value("1.0"));

    ASSERT_TRUE(tourShows());
    EXPECT_EQ(home()->PScrollView()->frame(), platform::Rect(0, 0, 375, 667));
    EXPECT_EQ(home()->PScrollView()->numberOfPages(), 3);
    EXPECT_EQ(home()->pageCtrl()->frame(), platform::Rect(0, 617, 375, 30));
    EXPECT_EQ(home()->pageCtrl()->numberOfPages(), 3);
    EXPECT_FALSE(home()->skipBtn()->isHidden());
    EXPECT_TRUE(home()->startBtn()->isHidden());
    EXPECT_TRUE(home()->startBtnBack()->isHidden());

    ASSERT_TRUE(adShows());
    EXPECT_EQ(adPicture()->frame(), home()->view()->bounds());
    EXPECT_EQ(adSkipButton()->frame(), platform::Rect(305, 10, 70, 46));
    EXPECT_EQ(home()->timeCountLabel()->text(), "3");
    EXPECT_EQ(home()->timeCountLabel()->superview(), adSkipButton());

    // Expected stacking from back to front, ending with the advertisement's picture and skip
    // button on top.
    const std::vector<long> places{placeOf(home()->webView()),    placeOf(home()->activityView()),
                                   placeOf(home()->PScrollView()), placeOf(home()->pageCtrl()),
                                   placeOf(home()->skipBtn()),     placeOf(home()->startBtnBack()),
                                   placeOf(home()->startBtn()),    placeOf(adPicture()),
                                   placeOf(adSkipButton())};
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << ::testing::PrintToString(places);
    // A missing view would show as -1 and, being sorted, could only sit at the front, so this
    // check proves every listed view is present.
    EXPECT_GE(places.front(), 0);
}

// The label reads 3 at launch, 2 after one second and 1 after two. The advertisement still shows
// at 2.9 seconds and is gone at 3.0, with the label at 0 and the timer invalidated.
TEST_F(WelcomeTour, AdvertisementCountsThreeTwoOneAndGoesAtThreeSeconds) {
    launchHome();
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(home()->timeCountLabel()->text(), "2");
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(home()->timeCountLabel()->text(), "1");
    platform::RunLoop::main().advance(0.9);
    EXPECT_TRUE(adShows());

    platform::RunLoop::main().advance(0.1);
    EXPECT_FALSE(adShows());
    EXPECT_EQ(home()->timeCountLabel()->text(), "0");
    EXPECT_FALSE(home()->countDownTimer()->isValid());
}

// Skipping hides the advertisement at once, but the timer keeps running until the count reaches 0,
// and only then is it invalidated.
TEST_F(WelcomeTour, SkipHidesTheAdvertisementAtOnceWhileTheCountdownRunsOut) {
    launchHome();
    platform::RunLoop::main().advance(1);
    tapCentreOf(*adSkipButton());
    EXPECT_FALSE(adShows());
    EXPECT_TRUE(home()->countDownTimer()->isValid());

    platform::RunLoop::main().advance(2);
    EXPECT_EQ(home()->secondsCountDown(), 0);
    EXPECT_FALSE(home()->countDownTimer()->isValid());
}

// The page control follows the swipes. The start button and its backing show only on the last of
// three pages (index 2) and hide again when scrolling back.
TEST_F(WelcomeTour, LastPageShowsTheStartButtonAndScrollingBackHidesIt) {
    launchHome();
    platform::RunLoop::main().advance(WebViewController::kAdSeconds);
    swipe(true);
    EXPECT_EQ(home()->pageCtrl()->currentPage(), 1);
    EXPECT_TRUE(home()->startBtn()->isHidden());

    swipe(true);
    EXPECT_EQ(home()->pageCtrl()->currentPage(), 2);
    EXPECT_FALSE(home()->startBtn()->isHidden());
    EXPECT_FALSE(home()->startBtnBack()->isHidden());

    swipe(false);
    EXPECT_EQ(home()->pageCtrl()->currentPage(), 1);
    EXPECT_TRUE(home()->startBtn()->isHidden());
    EXPECT_TRUE(home()->startBtnBack()->isHidden());
}

// Start removes the pager from the view and clears PScrollView(). It hides the start and skip
// buttons but leaves the page control in place, and the tip image sits on top at its own size from
// the origin.
TEST_F(WelcomeTour, StartEndsTheTourAndLeavesTheTipOnTop) {
    launchHome();
    platform::RunLoop::main().advance(WebViewController::kAdSeconds);
    swipe(true);
    swipe(true);
    const auto pager = home()->PScrollView();
    tapCentreOf(*home()->startBtn());

    EXPECT_EQ(home()->PScrollView(), nullptr);
    EXPECT_EQ(pager->superview(), nullptr);
    EXPECT_TRUE(home()->startBtn()->isHidden());
    EXPECT_TRUE(home()->skipBtn()->isHidden());
    EXPECT_GE(placeOf(home()->pageCtrl()), 0);
    const auto tip = std::dynamic_pointer_cast<platform::UIImageView>(home()->view()->subviews().back());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->image(), platform::UIImage::imageNamed("home_tip_1"));
    EXPECT_EQ(tip->frame(), platform::Rect(platform::Point{0, 0}, tip->image()->size()));
}

TEST_F(WelcomeTour, TourSkipButtonEndsItFromAnyPage) {
    launchHome();
    platform::RunLoop::main().advance(WebViewController::kAdSeconds);
    tapCentreOf(*home()->skipBtn());
    EXPECT_FALSE(tourShows());
    EXPECT_TRUE(home()->skipBtn()->isHidden());
}

// The second launch of the same version shows no tour, but it still shows the advertisement.
TEST_F(WelcomeTour, ShowsOncePerVersion) {
    launchHome();
    launchAgain();

    EXPECT_FALSE(tourShows());
    EXPECT_TRUE(home()->skipBtn()->isHidden());
    EXPECT_TRUE(home()->startBtn()->isHidden());
    EXPECT_TRUE(home()->startBtnBack()->isHidden());
    EXPECT_TRUE(adShows());
}

// defaultVersion is what is stored before launch (nullopt stores nothing); arms says whether the
// tour should show.
struct StoredTourState {
    const char* name;
    std::optional<std::string> defaultVersion;
    bool flag;
    bool arms;
};

class TourCheck : public WelcomeTour, public ::testing::WithParamInterface<StoredTourState> {};

// The tour arms when the stored version differs from the app's "1.0.0", is absent, or the flag is
// false. The flag is set afterwards in every case, while the stored version is replaced only when
// the tour arms.
TEST_P(TourCheck, ArmsForANewVersionOrWithoutTheFlag) {
    if (GetParam().defaultVersion) {
        defaults().setString("defaultVersion", *GetParam().defaultVersion);
    }
    defaults().setBool("welcomePageFlag", GetParam().flag);
    launchHome();

    EXPECT_EQ(tourShows(), GetParam().arms);
    EXPECT_TRUE(defaults().boolForKey("welcomePageFlag"));
    EXPECT_EQ(defaults().stringForKey("defaultVersion"), GetParam().arms ? "1.0.0" : GetParam().defaultVersion);
}

INSTANTIATE_TEST_SUITE_P(
    States, TourCheck,
    ::testing::Values(StoredTourState{"SameVersionSeen", "1.0.0", true, false},
                      StoredTourState{"NewVersion", "0.9", true, true},
                      StoredTourState{"NoStoredVersion", std::nullopt, true, true},
                      StoredTourState{"FlagCleared", "1.0.0", false, true}),
    [](const ::testing::TestParamInfo<StoredTourState>& info) { return std::string(info.param.name); });

// The first page loads from File1 before arming resets the slot to AppCopy and httpVersion to
// "1.0". The downloaded title therefore shows on the first appearance, and the bundle page only on
// the next.
TEST_F(WelcomeTour, ArmingPointsBackAtTheAppsBundleAfterTheEarlierSlotsPageLoaded) {
    defaults().setString("defaultVersion", "0.9");
    defaults().setBool("welcomePageFlag", true);
    defaults().setString("httpVersion", "2.0");
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File1);
    const std::string folder = platform::AppFolders::documents() + "/httpFile1";
    ASSERT_TRUE(platform::createDirectories(folder));
    ASSERT_TRUE(platform::writeFileAtomically(folder + "/index.html", std::string("<title>下载的首页</title>")));
    launchHome();

    EXPECT_EQ(home()->title(), "下载的首页");
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::AppCopy);
    EXPECT_EQ(defaults().objectForKey("httpVersion"), Value("1.0"));
    appearAgain();
    EXPECT_EQ(home()->title(), "眉妆试戴");
}

// When Parameter.plist has no httpVersion entry, arming leaves the stored "3.0" in place.
TEST_F(WelcomeTour, ConfigurationWithoutABundleVersionLeavesTheStoredOne) {
    useResources([](const std::string& folder) {
        auto parameters = platform::parsePropertyList(platform::readFile(folder + "/Parameter.plist").value());
        parameters->map()->erase("httpVersion");
        platform::writeFileAtomically(folder + "/Parameter.plist", platform::toXmlPropertyList(*parameters).value());
    });
    defaults().setString("httpVersion", "3.0");
    launchHome();

    EXPECT_TRUE(tourShows());
    EXPECT_EQ(defaults().objectForKey("httpVersion"), Value("3.0"));
}

// A tour of one picture has just one page; even after a swipe neither the start button nor its
// backing shows.
TEST_F(WelcomeTour, TourOfOnePictureNeverShowsTheStartButton) {
    useResources([](const std::string& folder) {
        auto parameters = platform::parsePropertyList(platform::readFile(folder + "/Parameter.plist").value());
        parameters->map()->set("welcomePicName", platform::List{"welcome_1"});
        platform::writeFileAtomically(folder + "/Parameter.plist", platform::toXmlPropertyList(*parameters).value());
    });
    launchHome();
    platform::RunLoop::main().advance(WebViewController::kAdSeconds);
    swipe(true);

    EXPECT_EQ(home()->PScrollView()->numberOfPages(), 1);
    EXPECT_TRUE(home()->startBtn()->isHidden());
    EXPECT_TRUE(home()->startBtnBack()->isHidden());
}

// With the makeover flag set, no advertisement picture and no countdown timer are created at all.
TEST_F(WelcomeTour, NoAdvertisementOnceAMakeoverWasEntered) {
    markTourSeen();
    delegate->setReMakeUpFlag(true);
    ASSERT_TRUE(launch());
    settle();

    EXPECT_EQ(adPicture(), nullptr);
    EXPECT_EQ(home()->countDownTimer(), nullptr);
}

// A second appearance one second into the countdown invalidates the first timer and starts a new
// count from 3. Two seconds later the label reads 1 and the advertisement still shows; one more
// second and it is gone.
TEST_F(WelcomeTour, SecondAppearanceWithinTheCountdownRunsOnlyTheNewOne) {
    launchPastTourAndAd();
    appearAgain();
    const auto firstTimer = home()->countDownTimer();
    platform::RunLoop::main().advance(1);
    appearAgain();
    EXPECT_FALSE(firstTimer->isValid());

    platform::RunLoop::main().advance(2);
    EXPECT_TRUE(adShows());
    EXPECT_EQ(home()->timeCountLabel()->text(), "1");
    platform::RunLoop::main().advance(1);
    EXPECT_FALSE(adShows());
}

// With slot File2 active, the picture is read from httpFile2/welcomeAD/welcome_ad.png. Once that
// folder is removed, the next appearance falls back to the app's welcome_ad image.
TEST_F(WelcomeTour, AdvertisementPictureComesFromTheActiveBundleElseTheAppImage) {
    markTourSeen();
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File2);
    const std::string folder = platform::AppFolders::documents() + "/httpFile2/welcomeAD";
    ASSERT_TRUE(platform::createDirectories(folder));
    const auto picture = platform::UIImage::imageWithPixels(cv::Mat(40, 30, CV_8UC4, cv::Scalar(10, 20, 30, 255)));
    ASSERT_TRUE(platform::writeFileAtomically(folder + "/welcome_ad.png", *platform::UIImagePNGRepresentation(*picture)));
    launchHome();

    const auto shown = std::dynamic_pointer_cast<platform::UIImageView>(adPicture());
    ASSERT_NE(shown->image(), nullptr);
    // cv::Mat takes rows then columns, so a 40-by-30 matrix is an image 30 wide and 40 high.
    EXPECT_EQ(shown->image()->size(), platform::Size(30, 40));

    ASSERT_TRUE(platform::removeItem(folder));
    appearAgain();
    EXPECT_EQ(std::dynamic_pointer_cast<platform::UIImageView>(adPicture())->image(),
              platform::UIImage::imageNamed("welcome_ad"));
}

}  // namespace
}  // namespace velorin

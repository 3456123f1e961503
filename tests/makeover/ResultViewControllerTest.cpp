/*
 * Screen-level tests of the result view controller, driven through simulated touches, pinches and
 * pans on the window. The opening suite runs for each gender against the reference server and
 * checks layout, the strip, the best recommendation and the labels. The remaining tests use the
 * reference server or a fake whose answers are held, failed or scripted. They cover template
 * changes and caching, the brow-line image, compare, zoom, navigation, product links, analytics,
 * sounds and requests that outlive a dismissed screen.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultScreenHarness.h"
#include "makeover/StartPage.h"
#include "platform/clients/AnalyticsClient.h"
#include "ui/LoadVoice.h"
#include "diagnostics/ActionLogMessages.h"
#include "home/WebViewController.h"
#include "platform/clients/CommunityFeedViewController.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

namespace uploadscreen {
namespace {

using Texts = std::vector<std::string>;
using Place = FakeMakeoverServer::Place;

// The same window-coordinate conversion as the harness's own helper, which lives in that file's
// anonymous namespace.
platform::Rect frameInWindow(const platform::UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

// A badge is an image view whose image equals what imageNamed answers for "i_best".
bool isBestBadge(const platform::UIView& view) {
    const auto picture = dynamic_cast<const platform::UIImageView*>(&view);
    return picture != nullptr && picture->image() == platform::UIImage::imageNamed("i_best");
}

// Only direct subviews of the cell's content view are searched.
bool carriesBestBadge(platform::UITableViewCell& cell) {
    const auto& inside = cell.contentView()->subviews();
    return std::any_of(inside.begin(), inside.end(), [](const auto& view) { return isBestBadge(*view); });
}

// templates is the expected number of strip rows, scoreBackground the score button's background
// image name, and smallSizeEnabled the expected state of the small-size button.
struct GenderCase {
    const char* name;
    std::int64_t womanManFlag;
    std::size_t templates;
    const char* scoreBackground;
    bool smallSizeEnabled;
};

class ResultScreenOpening : public ReferenceResultScreen, public testing::WithParamInterface<GenderCase> {};

// The best template is the first one the session recommends. The selected row is mapped back
// through allBrowInfoList to find its id. rowOf drags every row into view before its cell is
// checked, and only the best row may carry the badge.
TEST_P(ResultScreenOpening, ShowsTheBestRecommendationMarkedAndSelectedWithItsScoreAndLabels) {
    ASSERT_NE(openResultScreen(GetParam().womanManFlag), nullptr);
    const std::string best = *session->recommendBrow()->front().text();

    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
    EXPECT_EQ(frameInWindow(*result->imageView()), platform::Rect(0, 0, 375, 547));
    EXPECT_EQ(frameInWindow(*result->table()), platform::Rect(0, 547, 375, 80)) << "the strip below the image";
    ASSERT_EQ(result->allBrowInfoList().size(), GetParam().templates);
    EXPECT_EQ(result->table()->numberOfRowsInSection(0), static_cast<int>(GetParam().templates));
    ASSERT_TRUE(result->table()->indexPathForSelectedRow().has_value());
    EXPECT_EQ(result->allBrowInfoList().at(static_cast<std::size_t>(result->table()->indexPathForSelectedRow()->row)),
              best);
    for (const std::string& id : result->allBrowInfoList()) {
        const auto cell = rowOf(id);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(carriesBestBadge(*cell), id == best) << id;
        const auto picture = std::dynamic_pointer_cast<platform::UIImageView>(cell->backgroundView());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->image(), platform::UIImage::imageNamed("brow_" + id)) << id;
    }

    // The title must be characters 2 and 3 of the scoreAfter text; for example, "0.86" gives "86".
    const std::string* score = session->makeUpResponse()->get(best)["scoreAfter"].text();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(titleOf(result->BrowScore()), score->substr(2, 2));
    EXPECT_EQ(backgroundOf(result->BrowScore()), platform::UIImage::imageNamed(GetParam().scoreBackground));
    EXPECT_EQ(titleOf(result->browNowSizeBtn()), "适中");
    EXPECT_EQ(titleOf(result->browNowColorBtn()), "黑色");
    EXPECT_FALSE(titleOf(result->browNowNameBtn()).empty());
    EXPECT_EQ(result->btn_S()->isEnabled(), GetParam().smallSizeEnabled);
    EXPECT_TRUE(session->ReMakeUpFlag());
    EXPECT_TRUE(result->secondButtonBackground()->isHidden());
    EXPECT_TRUE(result->btn_M()->isHidden());
    EXPECT_TRUE(result->AdjustSliderBtn()->isHidden());
    EXPECT_FALSE(result->compareImg()->isHidden());
    // The density slider starts at 0.7 even though it is hidden.
    EXPECT_FLOAT_EQ(static_cast<float>(result->AdjustSliderBtn()->value()), 0.7f);
    EXPECT_EQ(result->HUD()->labelText(), "处理中，请稍后！");
    EXPECT_FALSE(overlayOnShow());
}

// A woman gets six templates with the small size enabled; a man gets four with it disabled.
INSTANTIATE_TEST_SUITE_P(Genders, ResultScreenOpening,
                         testing::Values(GenderCase{"Woman", 0, 6, "btn_1beauty", true},
                                         GenderCase{"Man", 1, 4, "btn_1handsome", false}),
                         [](const testing::TestParamInfo<GenderCase>& info) { return std::string(info.param.name); });

TEST_F(ReferenceResultScreen, ChoosingAnUncachedTemplateSendsOneRequestAndItsImageComesOnShow) {
    ASSERT_NE(openResultScreen(), nullptr);
    const std::string best = currentTemplate();
    // Falls back to "B001" when the best template is "P003", so `other` always differs from the
    // best one.
    const std::string other = best == "P003" ? "B001" : "P003";
    // Settling first means any requests left over from opening are already in `before`, so exactly
    // one new request can be told apart.
    settleTheServer();
    const std::size_t before = makeoverRequests();
    const platform::UIImagePtr first = session->makeUpImage();

    chooseTemplate(other);
    EXPECT_TRUE(overlayOnShow());
    waitForTheScreen();

    EXPECT_EQ(makeoverRequests(), before + 1);
    EXPECT_EQ(currentTemplate(), other);
    ASSERT_NE(session->makeUpImage(), first);
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
    EXPECT_EQ(session->allMadeUpImage()->at(other), session->makeUpImage());
    EXPECT_EQ(session->allMadeUpImage()->at(best), first) << "a change of template keeps the cache";
    EXPECT_EQ(session->makeUpImage()->size(), first->size());
    EXPECT_FALSE(alert().has_value());
}

// After one visit each template's image and score are cached. Switching back and forth must swap
// them at once, with no overlay and no request.
TEST_F(ReferenceResultScreen, ChoosingACachedTemplateAgainShowsItsImageAndScoreWithoutARequest) {
    ASSERT_NE(openResultScreen(), nullptr);
    const std::string best = currentTemplate();
    const std::string other = best == "A002" ? "S005" : "A002";
    const platform::UIImagePtr bestImage = session->makeUpImage();
    const std::string bestScore = titleOf(result->BrowScore());
    chooseTemplate(other);
    waitForTheScreen();
    const platform::UIImagePtr otherImage = session->makeUpImage();
    const std::size_t before = makeoverRequests();

    chooseTemplate(best);
    EXPECT_FALSE(overlayOnShow());
    EXPECT_EQ(result->imageView()->image(), bestImage);
    EXPECT_EQ(titleOf(result->BrowScore()), bestScore);
    chooseTemplate(other);
    EXPECT_EQ(result->imageView()->image(), otherImage);
    // Settling before the count means a late request would still be counted.
    settleTheServer();

    EXPECT_EQ(makeoverRequests(), before);
    EXPECT_EQ(session->makeUpImage(), otherImage);
}

// Choosing the template already on show sends nothing, yet the choice still appears in the action
// log as "Action:browTableView:" followed by the id.
TEST_F(ReferenceResultScreen, ChoosingTheTemplateOnShowChangesNothingButLogsTheChoice) {
    ASSERT_NE(openResultScreen(), nullptr);
    const std::string best = currentTemplate();
    settleTheServer();
    const std::size_t before = makeoverRequests();

    chooseTemplate(best);
    settleTheServer();

    EXPECT_EQ(makeoverRequests(), before);
    EXPECT_FALSE(overlayOnShow());
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
    const Texts lines = velorin::testing::actionLogMessages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Action:browTableView:" + best), lines.end());
}

TEST_F(ReferenceResultScreen, BrowLineButtonShowsTheBrowLineThenTheResultAgain) {
    ASSERT_NE(openResultScreen(), nullptr);
    // The brow line downloads in the background after opening, so the test waits for it before
    // touching the button.
    ASSERT_TRUE(waitFor([this] { return result->readyBrowLineFlag(); }));
    const platform::UIImagePtr browLine = session->allBrowLineImg()->at(currentTemplate());
    ASSERT_NE(browLine, nullptr);
    EXPECT_EQ(browLine->size(), session->makeUpImage()->size());

    touch(*result->browLineBtn());
    EXPECT_TRUE(result->showBrowLineFlag());
    EXPECT_EQ(result->imageView()->image(), browLine);
    EXPECT_FALSE(overlayOnShow());

    touch(*result->browLineBtn());
    EXPECT_FALSE(result->showBrowLineFlag());
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
    // Each of the two touches logs its own "advise_line" event.
    EXPECT_EQ(analyticsEvents(), (Texts{"advise_line", "advise_line"}));
}

// While image downloads are held, touching the button shows the overlay and keeps the result
// image. Once they are released, the line appears without another touch.
TEST_F(FakeServerResultScreen, BrowLineAskedForBeforeItsImageArrivesShowsWhenItArrives) {
    ASSERT_NE(openResultScreenWithImagesHeld(), nullptr);

    touch(*result->browLineBtn());
    EXPECT_TRUE(overlayOnShow());
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());

    server.letGo(Place::Image);
    waitForTheScreen();
    EXPECT_TRUE(result->readyBrowLineFlag());
    const platform::UIImagePtr browLine = session->allBrowLineImg()->at("B004");
    ASSERT_NE(browLine, nullptr);
    EXPECT_EQ(result->imageView()->image(), browLine);

    touch(*result->browLineBtn());
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
}

TEST_F(FakeServerResultScreen, BrowLineAfterAFailedDownloadAsksAgainInsteadOfWaitingForNothing) {
    // Image answers are served in turn: the first result image, then a 404 for the brow line, then
    // an image for the retry.
    server.answer(Place::Image, {FakeMakeoverServer::image(), Answer{404, "", "text/plain"}, FakeMakeoverServer::image()});
    ASSERT_NE(openResultScreen(), nullptr);
    // The failed download raises an alert, which is dismissed before the button is touched.
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); })) << "the failed brow line is told";
    answerAlert();
    EXPECT_FALSE(result->readyBrowLineFlag());

    touch(*result->browLineBtn());
    EXPECT_TRUE(overlayOnShow());
    waitForTheScreen();

    // Two line requests: the one that failed and the one the touch caused.
    EXPECT_EQ(server.receivedAt("//files/line").size(), 2u);
    EXPECT_TRUE(result->readyBrowLineFlag());
    EXPECT_EQ(result->imageView()->image(), session->allBrowLineImg()->at("B004"));
    EXPECT_FALSE(alert().has_value());
}

TEST_F(FakeServerResultScreen, BrowLineThatArrivesAfterTheTemplateChangedStaysWithItsOwnTemplate) {
    ASSERT_NE(openResultScreenWithImagesHeld(), nullptr);

    chooseTemplate("P003");
    // A second result-file request means the new template's result was asked for before the held
    // answers are released.
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/files/result").size() == 2; }));
    server.letGo(Place::Image);
    waitForTheScreen();
    // The held line of the first template and the new template's own line are answered at the same
    // time, so either may come first.
    ASSERT_TRUE(waitFor([this] { return result->readyBrowLineFlag() && session->allBrowLineImg()->contains("B004"); }));

    EXPECT_EQ(currentTemplate(), "P003");
    EXPECT_EQ(server.receivedAt("//files/line").size(), 2u) << "one brow line for each template";
    EXPECT_TRUE(session->allBrowLineImg()->contains("B004"));
    EXPECT_TRUE(session->allBrowLineImg()->contains("P003"));
    EXPECT_NE(session->allBrowLineImg()->at("B004"), session->allBrowLineImg()->at("P003"));
}

struct CompareCase {
    const char* name;
    bool releaseInside;
};

class ComparePress : public FakeServerResultScreen, public testing::WithParamInterface<CompareCase> {};

// Holding the compare button shows the photo as taken. Releasing it inside or outside the button
// shows the result image, not the brow line, and leaves showBrowLineFlag set until the next
// brow-line touch clears it.
TEST_P(ComparePress, ShowsThePhotoAsTakenWhileHeldAndTheResultWhenReleased) {
    ASSERT_NE(openResultScreen(), nullptr);
    ASSERT_TRUE(waitFor([this] { return result->readyBrowLineFlag(); }));
    touch(*result->browLineBtn());
    const platform::Rect button = frameInWindow(*result->compareImg());

    window->touchDown({button.midX(), button.midY()});
    EXPECT_EQ(result->imageView()->image(), session->getImage());
    const platform::Point release = GetParam().releaseInside ? platform::Point{button.midX(), button.midY()}
                                                             : platform::Point{button.midX() - 150, button.midY() + 200};
    window->touchMove(release);
    window->touchUp(release);

    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
    EXPECT_TRUE(result->showBrowLineFlag()) << "compare changes no flag";
    EXPECT_EQ(analyticsEvents(), (Texts{"advise_line", "compare"}));
    touch(*result->browLineBtn());
    EXPECT_FALSE(result->showBrowLineFlag());
    EXPECT_EQ(result->imageView()->image(), session->makeUpImage());
}

INSTANTIATE_TEST_SUITE_P(Releases, ComparePress,
                         testing::Values(CompareCase{"Inside", true}, CompareCase{"Outside", false}),
                         [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

// widthTimes is the expected factor for both width and height, relative to oldFrame.
struct PinchCase {
    const char* name;
    double fromDistance;
    double toDistance;
    double widthTimes;
};

class PinchingTheImage : public FakeServerResultScreen, public testing::WithParamInterface<PinchCase> {};

// Pinching from 100 to 250 gives 2.5. Pinching from 60 to 300 would give 5, so it stops at 3. An
// inward pinch stays at 1. After each pinch the edge checks, with a 1e-9 tolerance, require the
// normal frame to be still covered.
TEST_P(PinchingTheImage, KeepsItsWidthBetweenNormalAndThreeTimesAndTheScreenCovered) {
    ASSERT_NE(openResultScreen(), nullptr);
    const platform::Rect normal = result->oldFrame();

    window->pinch({normal.midX(), normal.midY()}, GetParam().fromDistance, GetParam().toDistance, 20);

    const platform::Rect frame = result->imageView()->frame();
    EXPECT_NEAR(frame.size.width, normal.size.width * GetParam().widthTimes, 1e-6);
    EXPECT_NEAR(frame.size.height, normal.size.height * GetParam().widthTimes, 1e-6);
    EXPECT_LE(frame.minX(), 1e-9);
    EXPECT_LE(frame.minY(), 1e-9);
    EXPECT_GE(frame.maxX(), normal.maxX() - 1e-9);
    EXPECT_GE(frame.maxY(), normal.maxY() - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pinches, PinchingTheImage,
                         testing::Values(PinchCase{"ToTwoAndAHalfTimes", 100, 250, 2.5},
                                         PinchCase{"BeyondThreeTimesStopsAtThree", 60, 300, 3.0},
                                         PinchCase{"InwardsStaysAtNormal", 200, 80, 1.0}),
                         [](const testing::TestParamInfo<PinchCase>& info) { return std::string(info.param.name); });

TEST_F(FakeServerResultScreen, DoubleTapDoublesTheImageAndTheNextOneBringsItBack) {
    ASSERT_NE(openResultScreen(), nullptr);
    const platform::Rect normal = result->oldFrame();
    const platform::Point middle{normal.midX(), normal.midY()};

    // Two taps at one point make a double tap, which doubles the width and keeps the image centred
    // on the tapped middle.
    window->tap(middle);
    window->tap(middle);
    EXPECT_NEAR(result->imageView()->frame().size.width, 2 * normal.size.width, 1e-6);
    EXPECT_EQ(result->imageView()->center(), middle);

    window->tap(middle);
    window->tap(middle);
    EXPECT_NEAR(result->imageView()->frame().size.width, normal.size.width, 1e-6);

    // The pinch and pan leave the image neither at double width nor centred. A double tap must
    // then restore both the normal width and the centre.
    window->pinch(middle, 100, 250, 20);
    window->pan(middle, {middle.x + 60, middle.y + 40}, 10);
    ASSERT_NE(result->imageView()->center(), middle);
    window->tap(middle);
    window->tap(middle);
    EXPECT_NEAR(result->imageView()->frame().size.width, normal.size.width, 1e-6) << "back to normal after a pinch";
    EXPECT_EQ(result->imageView()->center(), middle);
}

TEST_F(FakeServerResultScreen, PanMovesAZoomedImageWithinTheScreenAndANormalOneNotAtAll) {
    ASSERT_NE(openResultScreen(), nullptr);
    const platform::Rect normal = result->oldFrame();
    const platform::Point middle{normal.midX(), normal.midY()};

    // An unzoomed image ignores the pan entirely.
    window->pan(middle, {middle.x + 80, middle.y + 50}, 10);
    EXPECT_EQ(result->imageView()->frame(), normal);

    window->tap(middle);
    window->tap(middle);
    window->pan(middle, {middle.x + 80, middle.y + 50}, 10);
    const platform::Rect moved = result->imageView()->frame();
    // Doubled and centred, the frame starts at minus half the normal width, so an 80-point pan
    // gives -w/2 + 80; for a 375-wide frame, -187.5 becomes -107.5.
    EXPECT_NEAR(moved.minX(), -normal.size.width / 2 + 80, 1e-6);
    EXPECT_NEAR(moved.minY(), -normal.size.height / 2 + 50, 1e-6);

    // With the 375 by 547 frame, +300 would push minX past 0, so it stops at 0. Moving up by 400
    // would bring maxY from 870.5 to 470.5, so it stops at 547.
    window->pan(middle, {middle.x + 300, middle.y - 400}, 10);
    const platform::Rect stopped = result->imageView()->frame();
    EXPECT_NEAR(stopped.minX(), 0, 1e-6) << "the left edge stops at the screen's";
    EXPECT_NEAR(stopped.maxY(), normal.size.height, 1e-6) << "the bottom edge stops at the normal frame's";
}

// Each touch toggles the flag, the three label buttons and the button's background between suffix
// 1 and suffix 0, and logs "browNow".
TEST_F(FakeServerResultScreen, BrowNowButtonHidesAndShowsTheLabels) {
    ASSERT_NE(openResultScreen(), nullptr);
    ASSERT_TRUE(result->browNowShowFlag());

    touch(*result->browNowBtn());
    EXPECT_FALSE(result->browNowShowFlag());
    EXPECT_TRUE(result->browNowNameBtn()->isHidden());
    EXPECT_TRUE(result->browNowSizeBtn()->isHidden());
    EXPECT_TRUE(result->browNowColorBtn()->isHidden());
    EXPECT_EQ(backgroundOf(result->browNowBtn()), platform::UIImage::imageNamed("btn_brownow_1"));

    touch(*result->browNowBtn());
    EXPECT_TRUE(result->browNowShowFlag());
    EXPECT_FALSE(result->browNowColorBtn()->isHidden());
    EXPECT_EQ(backgroundOf(result->browNowBtn()), platform::UIImage::imageNamed("btn_brownow_0"));
    EXPECT_EQ(analyticsEvents(), (Texts{"browNow", "browNow"}));
}

TEST_F(FakeServerResultScreen, TouchesOffLeaveOnlyTheImageAndTheBrowLineButtonTouchable) {
    ASSERT_NE(openResultScreen(), nullptr);
    ASSERT_TRUE(waitFor([this] { return result->readyBrowLineFlag(); }));

    // With touches off, the home, brow-now, thickness and community buttons and the strip are all
    // ignored: no alert, no hidden labels, no push and no template change.
    result->touchAction(false);
    touch(*result->navHomeBtn());
    touch(*result->browNowBtn());
    touch(*result->BrowThickness());
    touch(*result->communityBtn());
    chooseTemplate("P003");
    EXPECT_FALSE(alert().has_value());
    EXPECT_TRUE(result->browNowShowFlag());
    EXPECT_FALSE(result->table()->isHidden());
    EXPECT_EQ(result->navigationController()->topViewController(), result);
    EXPECT_EQ(currentTemplate(), "B004");
    touch(*result->browLineBtn());
    EXPECT_TRUE(result->showBrowLineFlag()) << "the brow-line button keeps its touches";

    result->touchAction(true);
    // Touches back on, the same home button raises its alert again.
    touch(*result->navHomeBtn());
    EXPECT_TRUE(alert().has_value());
}

TEST_F(FakeServerResultScreen, HomeWithoutASaveAsksFirstAndGoesHomeOnlyWhenConfirmed) {
    ASSERT_NE(openResultScreen(), nullptr);

    touch(*result->navHomeBtn());
    ASSERT_TRUE(alert().has_value());
    EXPECT_EQ(alert()->title, "照片未保存");
    EXPECT_EQ(alert()->message, "照片还未保存，确定当前放弃编辑？");
    EXPECT_EQ(alert()->buttonTitles, (Texts{"取消", "确定"}));
    // Button 0 cancels, and nothing is presented afterwards.
    window->tap(alert()->buttonCentre(0));
    finishAnimations();
    EXPECT_EQ(result->presentedViewController(), nullptr) << "取消 stays";

    touch(*result->navHomeBtn());
    // Button 1 confirms and presents a new navigation stack topped by a web view controller.
    // navController stays null and the result screen remains underneath.
    window->tap(alert()->buttonCentre(1));
    finishAnimations();
    const auto home = std::dynamic_pointer_cast<platform::UINavigationController>(result->presentedViewController());
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<velorin::WebViewController>(home->topViewController()), nullptr);
    EXPECT_EQ(result->navController(), nullptr) << "only the home after a save is kept";
    EXPECT_EQ(resultScreen(), result) << "the result screen stays beneath";
}

TEST_F(FakeServerResultScreen, NewPhotoPresentsANewStartPageInItsOwnStack) {
    ASSERT_NE(openResultScreen(), nullptr);

    touch(*result->ReTakePhotoBtn());
    finishAnimations();

    const auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(result->presentedViewController());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    // Class names are compared against a freshly made start page, so only the type of the stack's
    // single screen is checked.
    EXPECT_EQ(std::string(stack->topViewController()->className()),
              std::string(velorin::makeStartPage()->className()));
    EXPECT_EQ(analyticsEvents(), Texts{"takePhotoAgain"});
}

struct ProductLinkCase {
    const char* name;
    const char* link;
    bool opened;
};

class ProductButton : public FakeServerResultScreen, public testing::WithParamInterface<ProductLinkCase> {};

TEST_P(ProductButton, OpensTheProductLinkOfTheUploadAnswerWhenItIsAWebAddress) {
    // The upload answer carries the case's link as externalLink and names B004 as the
    // recommendation.
    server.answer(Place::Upload, {Answer{200, R"({"header":"success","reason":"","sessionID":"s1","newFileURL":")" +
                                                  std::string(68, 'f') + R"(","externalLink":")" + GetParam().link +
                                                  R"(","recommend":"B004"})"}});
    std::vector<std::string> opened;
    // The opener records every URL instead of opening it. It is reset to null right after the
    // touch, so the capture does not outlive this test.
    platform::UIApplication::sharedApplication().setURLOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_NE(openResultScreen(), nullptr);

    touch(*result->productBtn());
    platform::UIApplication::sharedApplication().setURLOpener(nullptr);

    // Only http and https links are opened; the other schemes open nothing, yet both analytics
    // events are logged either way.
    EXPECT_EQ(opened, GetParam().opened ? Texts{GetParam().link} : Texts{});
    EXPECT_EQ(analyticsEvents(), (Texts{"productBtn", "EnterTaobao"}));
}

INSTANTIATE_TEST_SUITE_P(Links, ProductButton,
                         testing::Values(ProductLinkCase{"Https", "https://shop.example/brow?id=7", true},
                                         ProductLinkCase{"Http", "http://shop.example/brow", true},
                                         ProductLinkCase{"LocalFile", "file:///etc/passwd", false},
                                         ProductLinkCase{"OtherScheme", "weixin://open", false}),
                         [](const testing::TestParamInfo<ProductLinkCase>& info) { return std::string(info.param.name); });

// The first touch pushes a community feed, keeps it in communityViewController and shows the
// navigation and status bars. Popping back hides the navigation bar again, and a second touch
// pushes the same feed object.
TEST_F(FakeServerResultScreen, ForumButtonPushesTheForumFeedMadeOnceAndShowsTheBars) {
    ASSERT_NE(openResultScreen(), nullptr);
    const auto stack = result->navigationController();
    ASSERT_TRUE(stack->isNavigationBarHidden());
    ASSERT_TRUE(platform::UIApplication::sharedApplication().isStatusBarHidden());

    touch(*result->communityBtn());
    finishAnimations();
    const auto feed = stack->topViewController();
    ASSERT_NE(std::dynamic_pointer_cast<platform::CommunityFeedViewController>(feed), nullptr);
    EXPECT_EQ(result->communityViewController(), feed);
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_FALSE(platform::UIApplication::sharedApplication().isStatusBarHidden());

    stack->popViewControllerAnimated(false);
    finishAnimations();
    EXPECT_TRUE(stack->isNavigationBarHidden()) << "the result screen hides the bars again";
    touch(*result->communityBtn());
    finishAnimations();
    EXPECT_EQ(stack->topViewController(), feed);
}

TEST_F(FakeServerResultScreen, AdviceButtonTellsTheAnalyticsClient) {
    ASSERT_NE(openResultScreen(), nullptr);
    touch(*result->adviseBtn());
    EXPECT_EQ(analyticsEvents(), Texts{"advise"});
}

TEST_F(FakeServerResultScreen, ReportsPageFiveWhileShown) {
    const Texts before = analyticsPageEntries("PageFive");
    ASSERT_NE(openResultScreen(), nullptr);
    touch(*result->communityBtn());
    finishAnimations();

    const Texts after = analyticsPageEntries("PageFive");
    // Only PageFive entries added after opening count: showing the screen and then pushing the
    // feed logs pageBegin, then pageEnd.
    EXPECT_EQ(Texts(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
              (Texts{"pageBegin", "pageEnd"}));
}

TEST_F(FakeServerResultScreen, SoundsResultWhenItOpensAndFinishedForEveryNewResult) {
    // The loaded sound is identified by its duration, compared with each named wav's duration.
    const auto durationOf = [](const char* sound) { return velorin::LoadVoice::getSoundObject(sound, "wav")->duration(); };
    ASSERT_NE(openResultScreen(), nullptr);
    ASSERT_NE(result->loadVoice(), nullptr);
    EXPECT_DOUBLE_EQ(result->loadVoice()->duration(), durationOf("result"));

    chooseTemplate("P003");
    waitForTheScreen();
    EXPECT_DOUBLE_EQ(result->loadVoice()->duration(), durationOf("finished"));
}

TEST_F(FakeServerResultScreen, ScreenThatGoesHearsNothingOfItsRunningRequests) {
    ASSERT_NE(openResultScreen(), nullptr);
    // With make-up answers held, the request for P003 (the second one) stays pending while the
    // screen goes.
    server.hold(Place::MakeUp);
    chooseTemplate("P003");
    ASSERT_TRUE(waitFor([this] { return server.receivedAt("/makeup").size() == 2; }));
    const std::weak_ptr<velorin::ResultViewController> gone = result;

    stack->dismissViewControllerAnimated(false);
    result.reset();
    finishAnimations();
    // The weak pointer expiring shows that dropping the test's reference destroyed the screen
    // before the held answer is released.
    ASSERT_TRUE(gone.expired());
    server.letGo(Place::MakeUp);
    settleTheServer();
    finishAnimations();

    // Neither the answer nor a second result-file download may follow once the screen has gone.
    EXPECT_FALSE(session->makeUpResponse()->contains("P003")) << "no answer reached the screen";
    EXPECT_EQ(server.receivedAt("/files/result").size(), 1u);
}

}  // namespace
}  // namespace uploadscreen

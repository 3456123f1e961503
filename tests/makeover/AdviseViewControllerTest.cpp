/*
 * Exercises the brow advice screen pushed onto a navigation stack. The session holds template
 * B004's answer, its brow line and a result image, and the course addresses point at a fake
 * makeover server that tests can hold, release or script. The fixture rebuilds the main bundle
 * from edited source parameters before each test and restores the original resource path
 * afterwards. Tests tell course pictures apart by the colour of their middle pixel, and read the
 * requested paths from the server's record of /course requests. They check tab buttons, pager,
 * spinner, log lines, opened links and the analytics journal.
 */
#include "makeover/AdviseViewController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FaceImages.h"
#include "FakeMakeoverServer.h"
#include "InProcessReferenceServer.h"
#include "SessionScreenTest.h"
#include "UploadScreenHarness.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"

namespace makeoverscreens {
namespace {

using uploadscreen::Answer;
using uploadscreen::FakeMakeoverServer;
using Place = FakeMakeoverServer::Place;

// The session's product link. Tests expect exactly this text among the opened addresses.
constexpr const char* kProductLink = "https://shop.example/brow";

// cv::Mat takes rows (height) first, so solid(30, 40, ...) gives an image 30 pixels wide and 40
// high.
platform::UIImagePtr solid(int width, int height, cv::Scalar rgba) {
    return platform::UIImage::imageWithPixels(cv::Mat(height, width, CV_8UC4, rgba));
}

// The colour of an image's middle pixel; what tells the course pictures apart.
cv::Vec4b middleOf(const platform::UIImagePtr& image) {
    // A null image gives a zero-filled vector instead of dereferencing null, so a missing picture
    // fails the comparison.
    return image ? image->pixels().at<cv::Vec4b>(image->pixelHeight() / 2, image->pixelWidth() / 2) : cv::Vec4b();
}

// Turns the server's colour for a picture name into a 4-byte pixel that compares directly with
// middleOf.
cv::Vec4b colourOf(const char* name) {
    const auto colour = FakeMakeoverServer::coursePictureColour(name);
    return {colour[0], colour[1], colour[2], colour[3]};
}

// A woman's makeover of template "B004" whose answer and brow line the session holds, with the
// course pictures coming from a fake makeover server the test controls.
class AdviceScreenTest : public SessionScreenTest {
protected:
    void SetUp() override {
        SessionScreenTest::SetUp();
        useConfiguration([this](platform::Map& parameters) { onTheFakeServer(parameters); });
        delegate->setWomanManFlag(0);
        delegate->setAdjustKeyDic(platform::makeSharedMap(
            {{"templateID", "B004"}, {"color", "black"}, {"density", "0.70"}, {"browSize", "M"}}));
        // difference is a null value and browHeight is left out, so the opening test can check how
        // the screen shows each of them.
        platform::Map answer{{"header", "success"},
                             {"faceType", "鹅蛋脸：脸型比例匀称。"},
                             {"faceFeature", "三庭五眼比例协调。"},
                             {"difference", platform::Value()},
                             {"browThickness", "眉毛粗细适中。"}};
        delegate->setMakeUpResponse(platform::makeSharedMap({{"B004", answer}}));
        // At first the image map holds only B004's brow line, so every course picture is missing
        // until fetched.
        delegate->setAllBrowLineImg(std::make_shared<velorin::SessionState::ImageMap::element_type>());
        (*delegate->allBrowLineImg())["B004"] = browLine;
        delegate->setMakeUpImage(result);
        delegate->setPurhaseURL(kProductLink);
    }

    void TearDown() override {
        advice.reset();
        SessionScreenTest::TearDown();
        // Restores the resource path read when the fixture was built, undoing useConfiguration for
        // later tests.
        platform::Bundle::main().setResourcePath(sourceResources_);
    }

    // The course and image addresses on the fake server.
    void onTheFakeServer(platform::Map& parameters) const {
        // Beyond the fake server's addresses, the brow course entry lists two addresses. Only the
        // second one is served, and the unreachable-server test replaces only that one, which
        // shows the screen asks at the second.
        uploadscreen::pointMakeoverAddressesAt(parameters, server.base());
        // get gives the URL map by value, so the edited copy has to be written back whole.
        platform::Map urls = *parameters.get("URL").map();
        urls.set("makeUpBrowCourse", platform::List{"http://127.0.0.1:9/unused", server.base() + "course"});
        parameters.set("URL", urls);
    }

    // The app's configuration as `edit` changes it.
    void useConfiguration(const std::function<void(platform::Map&)>& edit) {
        platform::Map parameters = uploadscreen::sourceParameters();
        edit(parameters);
        // Each call builds a new bundle folder from the edited parameters. Replacing the pointer
        // destroys the previous TestBundle.
        bundle_ = std::make_unique<uploadscreen::TestBundle>(parameters);
        platform::Bundle::main().setResourcePath(bundle_->path());
    }

    // Pushed onto the stack, as the result screen does.
    std::shared_ptr<velorin::AdviseViewController> openAdvice() {
        // Kept in the fixture so every helper can reach the screen. The leaving test drops this
        // reference so the screen can be destroyed.
        advice = std::make_shared<velorin::AdviseViewController>();
        stack->pushViewController(advice, true);
        settle();
        return advice;
    }

    // Runs the main loop until every exchange of the screen has ended.
    bool waitForCoursePictures() {
        // Gives up after 10 seconds and returns false, which callers assert against.
        return platform::RunLoop::main().runUntil([this] { return !advice->exchangesRunning(); }, 10.0);
    }
    bool waitUntil(const std::function<bool()>& condition) { return platform::RunLoop::main().runUntil(condition, 10.0); }

    std::vector<std::string> pathsAskedFor() const {
        std::vector<std::string> asked;
        for (const auto& request : server.receivedAt("/course")) {
            // Each path request names the picture it wants in its trans_data field.
            asked.push_back(request.fields.at("trans_data"));
        }
        // Sorting removes the arrival order, and bheadURL sorts before btailURL because 'h' < 't'.
        std::sort(asked.begin(), asked.end());
        return asked;
    }

    void swipePagerTo(int page) {
        const auto pager = advice->PScrollView();
        const platform::Point centre = centreInWindow(*pager);
        // Each 200-point leftward pan is expected to advance one page. A pager already at or past
        // the target gets no pan.
        for (int current = pager->currentPage(); current < page; ++current) {
            window->pan(centre, platform::Point(centre.x - 200, centre.y));
            settle();
        }
    }

    bool spinnerShown() const { return advice->HUD()->isShown(); }

    // The picture area shows `shows`: "bheadURL" or "btailURL" (a course picture), "line" (the
    // template's brow line) or "result".
    void expectThePictureAreaShows(const std::string& shows) const {
        // "line" and "result" compare the exact image object. Any other name compares the middle
        // pixel with the server's colour for that picture.
        const platform::UIImagePtr expected = shows == "line" ? browLine : shows == "result" ? result : nullptr;
        if (expected) {
            EXPECT_EQ(advice->browLineImg()->image(), expected);
        } else {
            EXPECT_EQ(middleOf(advice->browLineImg()->image()), colourOf(shows.c_str())) << shows;
        }
    }

    std::vector<std::string> analyticsEntries(const char* type) const {
        std::vector<std::string> pages;
        for (const platform::Value& entry : analytics.journal().entries()) {
            // Keeps only journal entries whose type matches, and collects each one's page text in
            // journal order.
            if (entry.map()->get("type") == platform::Value(type)) {
                pages.push_back(*entry.map()->get("page").text());
            }
        }
        return pages;
    }

    FakeMakeoverServer server;
    // Two differently coloured images. Tests compare them by identity, not by pixels.
    platform::UIImagePtr browLine = solid(30, 40, {10, 200, 10, 255});
    platform::UIImagePtr result = solid(30, 40, {200, 200, 10, 255});
    std::shared_ptr<velorin::AdviseViewController> advice;

private:
    // Read when the fixture is constructed, before SetUp changes the main bundle's resource path.
    const std::string sourceResources_ = platform::Bundle::main().resourcePath();
    std::unique_ptr<uploadscreen::TestBundle> bundle_;
};

// The null difference shows a fixed text, while the absent browHeight field shows empty text. The
// pager and picture area start hidden, and opening journals exactly one page begin, named PageSix.
TEST_F(AdviceScreenTest, OpensOnTheAdviceTabWithTheTemplatesHeaderAndFiveTexts) {
    openAdvice();

    EXPECT_EQ(advice->topPic()->image(), platform::UIImage::imageNamed("course_B004"));
    ASSERT_NE(advice->topPic()->image(), nullptr);
    EXPECT_EQ(advice->faceTypeText()->text(), "鹅蛋脸：脸型比例匀称。");
    EXPECT_EQ(advice->faceFeatureText()->text(), "三庭五眼比例协调。");
    EXPECT_EQ(advice->differenceText()->text(), "无") << "a JSON null";
    EXPECT_EQ(advice->browHeightText()->text(), "") << "an absent field";
    EXPECT_EQ(advice->browThicknessText()->text(), "眉毛粗细适中。");
    EXPECT_EQ(advice->faceTypeText()->numberOfLines(), 0);
    for (const auto& view : advice->adviceGroup()) {
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->isHidden());
    }
    EXPECT_TRUE(advice->PScrollView()->isHidden());
    EXPECT_TRUE(advice->browLineImg()->isHidden());
    EXPECT_EQ(advice->browLineImg()->contentMode(), platform::UIViewContentMode::ScaleAspectFill);
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(analyticsEntries("pageBegin"), std::vector<std::string>{"PageSix"});
}

// An unknown template finds neither a header picture nor an answer, so every text stays empty.
TEST_F(AdviceScreenTest, WithoutTemplateInfoOrAnswerTheHeaderAndTextsStayEmpty) {
    delegate->adjustKeyDic()->set("templateID", "Z999");
    openAdvice();

    EXPECT_EQ(advice->topPic()->image(), nullptr);
    EXPECT_EQ(advice->faceTypeText()->text(), "");
    EXPECT_EQ(advice->differenceText()->text(), "");
}

// Having pictures stored under bheadPic and btailPic is not enough. Unless adjustKeyDic names
// them, both are fetched and the stored entries are replaced by the downloads.
TEST_F(AdviceScreenTest, AsksForBothCoursePicturesEvenWhenStoredUnlessTheSettingsNameThem) {
    (*delegate->allBrowLineImg())["bheadPic"] = browLine;
    (*delegate->allBrowLineImg())["btailPic"] = browLine;
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());

    EXPECT_EQ(pathsAskedFor(), (std::vector<std::string>{"bheadURL", "btailURL"}));
    // Each of the two path answers leads to exactly one picture download.
    EXPECT_EQ(server.receivedAt("//pictures/").size(), 2u);
    EXPECT_EQ(middleOf(delegate->allBrowLineImg()->at("bheadPic")), colourOf("bheadURL")) << "replaced";
    EXPECT_EQ(middleOf(delegate->allBrowLineImg()->at("btailPic")), colourOf("btailURL"));
    EXPECT_TRUE(advice->readyBheadFlag());
    EXPECT_TRUE(advice->readyBtailFlag());
}

// When adjustKeyDic names both pictures and the map holds both, no path request goes out. The
// course tab shows the stored first picture at once.
TEST_F(AdviceScreenTest, PicturesTheSettingsNameAndTheMapHoldsAreNotAskedForAndShowAtOnce) {
    delegate->adjustKeyDic()->set("bheadPic", "bheadPic");
    delegate->adjustKeyDic()->set("btailPic", "btailPic");
    (*delegate->allBrowLineImg())["bheadPic"] = solid(8, 8, {1, 2, 3, 255});
    (*delegate->allBrowLineImg())["btailPic"] = solid(8, 8, {4, 5, 6, 255});
    openAdvice();

    tapCentreOf(*advice->courseBtn());
    settle();

    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(advice->browLineImg()->image(), delegate->allBrowLineImg()->at("bheadPic"));
    EXPECT_TRUE(server.receivedAt("/course").empty());
}

// Holding both server places splits the exchange. Releasing the path answers removes the spinner
// before any picture is shown. Releasing the pictures then fills the area with the first one.
TEST_F(AdviceScreenTest, CourseTabBeforeAnyAnswerSpinsUntilAnAnswerAndShowsTheFirstPictureWhenThePairIsIn) {
    server.hold(Place::Course);
    server.hold(Place::CoursePicture);
    openAdvice();

    tapCentreOf(*advice->courseBtn());
    settle();
    EXPECT_TRUE(spinnerShown());
    // While the tab waits for the pair, this flag is set. The test after this one shows it stays
    // clear when the pictures are already in.
    EXPECT_TRUE(advice->bheadBtailFlag());
    // With the course tab selected, its button shows the _0 image and the advice button the _1
    // image. The advice-tab test checks the reverse.
    EXPECT_EQ(advice->courseBtn()->currentImage(), platform::UIImage::imageNamed("i_course_0"));
    EXPECT_EQ(advice->adviseBtn()->currentImage(), platform::UIImage::imageNamed("i_jianyi_1"));
    EXPECT_FALSE(advice->PScrollView()->isHidden());
    EXPECT_TRUE(advice->faceTypeText()->isHidden());

    server.letGo(Place::Course);
    ASSERT_TRUE(waitUntil([&] { return server.receivedAt("//pictures/").size() == 2; }));
    EXPECT_FALSE(spinnerShown()) << "the path answers took the spinner away";
    EXPECT_EQ(advice->browLineImg()->image(), nullptr);

    server.letGo(Place::CoursePicture);
    ASSERT_TRUE(waitUntil([&] { return advice->readyBheadFlag() && advice->readyBtailFlag(); }));
    EXPECT_EQ(middleOf(advice->browLineImg()->image()), colourOf("bheadURL"));
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{"advise_course"});
}

// With both pictures already stored, the tab shows the first at once and never sets the waiting
// flag.
TEST_F(AdviceScreenTest, CourseTabAfterBothPicturesShowsTheFirstAtOnceWithoutSpinner) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());

    tapCentreOf(*advice->courseBtn());
    settle();

    EXPECT_FALSE(spinnerShown());
    EXPECT_FALSE(advice->bheadBtailFlag());
    EXPECT_EQ(middleOf(advice->browLineImg()->image()), colourOf("bheadURL"));
}

TEST_F(AdviceScreenTest, ASecondPressOfTheCourseTabOnlySendsItsEventAgain) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    tapCentreOf(*advice->courseBtn());
    settle();
    swipePagerTo(1);
    const platform::UIImagePtr shown = advice->browLineImg()->image();
    const int page = advice->PScrollView()->currentPage();

    // The repeated tap keeps the shown picture and the pager page, and the course flag stays set.
    // Only the event is journaled again.
    tapCentreOf(*advice->courseBtn());
    settle();

    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"advise_course", "advise_course"}));
    EXPECT_EQ(advice->browLineImg()->image(), shown);
    EXPECT_EQ(advice->PScrollView()->currentPage(), page);
    EXPECT_TRUE(advice->makeUpBrowCourseFlag());
}

TEST_F(AdviceScreenTest, TheAdviceTabBringsTheTextsBack) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    tapCentreOf(*advice->courseBtn());
    settle();

    tapCentreOf(*advice->adviseBtn());
    settle();

    EXPECT_FALSE(advice->makeUpBrowCourseFlag());
    EXPECT_EQ(advice->courseBtn()->currentImage(), platform::UIImage::imageNamed("i_course_1"));
    EXPECT_EQ(advice->adviseBtn()->currentImage(), platform::UIImage::imageNamed("i_jianyi_0"));
    EXPECT_FALSE(advice->faceTypeText()->isHidden());
    EXPECT_TRUE(advice->PScrollView()->isHidden());
    EXPECT_TRUE(advice->browLineImg()->isHidden());
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"advise_course", "advise_advises"}));
}

struct PageCase {
    int page;
    const char* shows;
};

class CoursePage : public AdviceScreenTest, public ::testing::WithParamInterface<PageCase> {};

// Pages 1 and 2 show the tail picture, 3 and 4 the brow line, and 5 the result. Each rest is
// logged with the page number after the "2click cell at" prefix.
TEST_P(CoursePage, ComingToRestOnAPageShowsItsPicture) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    tapCentreOf(*advice->courseBtn());
    settle();
    platform::SystemLogCapture log;

    swipePagerTo(GetParam().page);

    ASSERT_EQ(advice->PScrollView()->currentPage(), GetParam().page);
    expectThePictureAreaShows(GetParam().shows);
    EXPECT_TRUE(log.contains("2click cell at " + std::to_string(GetParam().page)));
}

INSTANTIATE_TEST_SUITE_P(Pages, CoursePage,
                         ::testing::Values(PageCase{1, "btailURL"}, PageCase{2, "btailURL"}, PageCase{3, "line"},
                                           PageCase{4, "line"}, PageCase{5, "result"}));

struct OffsetCase {
    double pages;
    const char* shows;
};

class ScrollOffset : public AdviceScreenTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(ScrollOffset, ThePageIsTheOffsetOverTheWidthCutTowardZero) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    const auto pager = advice->PScrollView();
    // Offsets are given in 375-point pages. For example 1.9 gives 712.5 points, which is 1.9
    // pages, cut to page 1 (tail picture), and 0.99 is cut to page 0 (head picture).
    pager->setContentOffset(platform::Point(GetParam().pages * 375, 0));

    // Calling the delegate method directly, without any swipe, lets the offset alone decide the
    // page.
    advice->scrollViewDidEndScrolling(*pager);

    expectThePictureAreaShows(GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ScrollOffset,
                         ::testing::Values(OffsetCase{1.9, "btailURL"}, OffsetCase{3, "line"}, OffsetCase{5, "result"},
                                           OffsetCase{0.99, "bheadURL"}));

TEST_F(AdviceScreenTest, APageBeyondTheLastChangesNothing) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    advice->PScrollView()->setContentOffset(platform::Point(375, 0));
    advice->scrollViewDidEndScrolling(*advice->PScrollView());
    const platform::UIImagePtr shown = advice->browLineImg()->image();

    // 6 * 375 is page 6, past the last page (5), so the picture from page 1 stays.
    advice->PScrollView()->setContentOffset(platform::Point(6 * 375, 0));
    advice->scrollViewDidEndScrolling(*advice->PScrollView());

    EXPECT_EQ(advice->browLineImg()->image(), shown);
}

struct TemplatePageCase {
    const char* templateId;
    const char* thirdPage;
};

class ThirdCoursePage : public AdviceScreenTest, public ::testing::WithParamInterface<TemplatePageCase> {};

// Only P003 gets its own third-page image, and B004 gets the common one. Either way the page is
// 110x110 while its image view is 375 points wide.
TEST_P(ThirdCoursePage, IsTheFlatBrowsOwnForP003) {
    delegate->adjustKeyDic()->set("templateID", GetParam().templateId);
    openAdvice();

    const auto page = advice->PScrollView()->viewForPage(2);
    ASSERT_NE(page, nullptr);
    const auto picture = std::dynamic_pointer_cast<platform::UIImageView>(page->subviews().at(0));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->image(), nullptr);
    EXPECT_EQ(picture->image(), platform::UIImage::imageNamed(GetParam().thirdPage));
    EXPECT_EQ(picture->frame(), platform::Rect(0, 0, 375, 110));
    EXPECT_EQ(page->frame().size, platform::Size(110, 110));
}

INSTANTIATE_TEST_SUITE_P(Templates, ThirdCoursePage,
                         ::testing::Values(TemplatePageCase{"P003", "course_3_p"},
                                           TemplatePageCase{"B004", "course_3"}));

// A tap on the pager logs "1click cell at" with the current page. Only page 5 opens the product
// link and journals advise_ad3.
TEST_F(AdviceScreenTest, ATapOnTheLastPageOpensTheProductLinkAndOnAnotherOnlyLogs) {
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    tapCentreOf(*advice->courseBtn());
    settle();
    swipePagerTo(4);
    platform::SystemLogCapture log;

    tapCentreOf(*advice->PScrollView());
    settle();
    EXPECT_TRUE(log.contains("1click cell at 4"));
    EXPECT_TRUE(openedURLs.empty());

    swipePagerTo(5);
    tapCentreOf(*advice->PScrollView());
    settle();
    EXPECT_TRUE(log.contains("1click cell at 5"));
    EXPECT_EQ(openedURLs, std::vector<std::string>{kProductLink});
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"advise_course", "advise_ad3"}));
}

TEST_F(AdviceScreenTest, TheProductButtonOpensTheLinkWithoutAnEvent) {
    openAdvice();
    // The product button is found by position as the view's third subview. Its title is checked so
    // a reordering fails here instead of tapping the wrong control.
    const auto button = std::dynamic_pointer_cast<platform::UIButton>(advice->view()->subviews().at(2));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->currentTitle(), "同款眉笔");

    tapCentreOf(*button);
    settle();

    EXPECT_EQ(openedURLs, std::vector<std::string>{kProductLink});
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{});
}

TEST_F(AdviceScreenTest, AProductLinkThatIsNoWebAddressIsNotOpened) {
    // A file: address in the session is not opened when clickImage is called directly.
    delegate->setPurhaseURL("file:///etc/passwd");
    openAdvice();

    advice->clickImage();

    EXPECT_TRUE(openedURLs.empty());
}

TEST_F(AdviceScreenTest, BackReturnsToTheScreenBeneathAndEndsThePage) {
    openAdvice();
    // The back button is found by position as the view's second subview.
    const auto back = std::dynamic_pointer_cast<platform::UIButton>(advice->view()->subviews().at(1));
    ASSERT_NE(back, nullptr);

    tapCentreOf(*back);
    settle();

    EXPECT_EQ(stack->topViewController(), host);
    // Returning to the host journals one page end under the same PageSix name as the opening.
    EXPECT_EQ(analyticsEntries("pageEnd"), std::vector<std::string>{"PageSix"});
}

TEST_F(AdviceScreenTest, CoursePicturesThatFailLeaveTheirPagesEmptyWithoutAnAlert) {
    // Every picture download answers 404 with HTML. The screen logs the status, stores nothing and
    // shows no alert.
    server.answer(Place::CoursePicture, {Answer{404, "<html>not here</html>", "text/html"}});
    platform::SystemLogCapture log;
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());

    tapCentreOf(*advice->courseBtn());
    settle();
    ASSERT_TRUE(waitForCoursePictures());
    settle();

    EXPECT_FALSE(spinnerShown());
    EXPECT_FALSE(alert().has_value());
    EXPECT_EQ(advice->browLineImg()->image(), nullptr);
    EXPECT_FALSE(advice->readyBheadFlag());
    EXPECT_EQ(delegate->allBrowLineImg()->count("bheadPic"), 0u);
    EXPECT_TRUE(log.contains("the first course picture does not decode (status 404)"));
    // Two path requests go out on opening and two more when the course tab asks again, four in
    // all.
    EXPECT_EQ(server.receivedAt("/course").size(), 4u) << "opening the course tab asked once more";
}

TEST_F(AdviceScreenTest, TheCourseTabAsksAgainForPicturesThatFailedAndShowsThemWhenTheyCome) {
    // The scripted path answers are used in order: two 503 "busy" bodies on opening, logged as
    // giving no address, and then a real path. The retry from the course tab gets a usable path,
    // and both pictures arrive.
    server.answer(Place::Course, {Answer{503, "busy", "text/plain"}, Answer{503, "busy", "text/plain"},
                                  Answer{200, "/pictures/bheadURL.png", "text/plain"}});
    platform::SystemLogCapture log;
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    EXPECT_TRUE(log.contains("no address for the first course picture from the path \"busy\""));

    server.hold(Place::Course);
    tapCentreOf(*advice->courseBtn());
    settle();
    EXPECT_TRUE(spinnerShown());
    server.letGo(Place::Course);
    ASSERT_TRUE(waitUntil([&] { return advice->readyBheadFlag() && advice->readyBtailFlag(); }));

    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(middleOf(advice->browLineImg()->image()), colourOf("bheadURL"));
}

TEST_F(AdviceScreenTest, APathAnswerOfAnyStatusIsTakenAsAPath) {
    // The body is read as a path even with a 500 status, so the status plays no part in path
    // answers.
    server.answer(Place::Course, {Answer{500, "/pictures/bheadURL.png", "text/plain"}});
    openAdvice();

    ASSERT_TRUE(waitForCoursePictures());

    EXPECT_TRUE(advice->readyBheadFlag());
    EXPECT_TRUE(advice->readyBtailFlag());
}

TEST_F(AdviceScreenTest, AnUnreachableServerLogsAndTakesTheSpinnerAway) {
    useConfiguration([this](platform::Map& parameters) {
        onTheFakeServer(parameters);
        platform::Map urls = *parameters.get("URL").map();
        // Only the second course address is changed, to one where the test expects the connection
        // to fail. It is logged with "Failed:", and after the tab's retry the spinner is gone with
        // no alert.
        urls.set("makeUpBrowCourse", platform::List{"unused", "http://127.0.0.1:9/course"});
        parameters.set("URL", urls);
    });
    platform::SystemLogCapture log;
    openAdvice();
    ASSERT_TRUE(waitForCoursePictures());
    EXPECT_TRUE(log.contains("Failed:"));

    tapCentreOf(*advice->courseBtn());
    settle();
    ASSERT_TRUE(waitForCoursePictures());
    settle();

    EXPECT_FALSE(spinnerShown());
    EXPECT_FALSE(alert().has_value());
    EXPECT_FALSE(advice->readyBheadFlag());
}

TEST_F(AdviceScreenTest, LeavingCancelsTheExchangesStillRunning) {
    server.hold(Place::Course);
    openAdvice();
    ASSERT_TRUE(waitUntil([&] { return server.receivedAt("/course").size() == 2; }));

    // The weak pointer proves the screen was destroyed once both the fixture and the stack let it
    // go.
    std::weak_ptr<velorin::AdviseViewController> gone = advice;
    advice.reset();
    stack->popViewControllerAnimated(true);
    settle();
    ASSERT_TRUE(gone.expired());
    server.letGo(Place::Course);
    // Waits for the server to answer both held requests, but does not assert that it happened. The
    // check that follows is that no picture download and no stored picture followed.
    platform::RunLoop::main().runUntil([&] { return server.answered() == 2; }, 10.0);
    settle();

    EXPECT_TRUE(server.receivedAt("//pictures/").empty());
    EXPECT_EQ(delegate->allBrowLineImg()->count("bheadPic"), 0u);
}

// Against the reference makeover server: its course pictures of the women's first template.
TEST_F(AdviceScreenTest, TheReferenceServersCoursePicturesArrive) {
    std::string error;
    // The reference server is shared across tests, and its error text explains a failed start.
    uploadscreen::InProcessReferenceServer* reference = uploadscreen::InProcessReferenceServer::shared(error);
    ASSERT_NE(reference, nullptr) << error;
    useConfiguration([reference](platform::Map& parameters) { reference->takeOverAddresses(parameters); });
    openAdvice();
    tapCentreOf(*advice->courseBtn());
    settle();

    ASSERT_TRUE(waitUntil([&] { return advice->readyBheadFlag() && advice->readyBtailFlag(); }));

    EXPECT_FALSE(spinnerShown());
    ASSERT_NE(advice->browLineImg()->image(), nullptr);
    EXPECT_EQ(advice->browLineImg()->image(), delegate->allBrowLineImg()->at("bheadPic"));
    // The two reference pictures are different objects, so head and tail did not end up sharing
    // one download.
    EXPECT_NE(delegate->allBrowLineImg()->at("bheadPic"), delegate->allBrowLineImg()->at("btailPic"));
}

}  // namespace
}  // namespace makeoverscreens

/*
 * Tests the save popup that a PopupPresenter shows over a host screen with a blurred background:
 * its size and stacking, dragging, pinching and turning its sticker, the sticker chooser, the
 * picture it captures, and WeChat sharing through the test outbox, including the case with WeChat
 * absent. The fixture puts the astronaut makeover image and template "B004" into the session, then
 * each test calls showPopup to make and present a new popup before touching it. Gestures go
 * through the window in window coordinates, while sticker frames are read in popup coordinates.
 * Thumbnail sizing is tested apart, on static methods, without the fixture.
 */
#include "makeover/SaveViewController.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FaceImages.h"
#include "SessionScreenTest.h"
#include "platform/clients/WeChatResponseAddress.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/UIScreen.h"

namespace makeoverscreens {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;

// The result screen's part in it: a host screen that shows a new popup over a blurred picture of
// itself, with the result of template "B004" in the session.
class SavePopupTest : public SessionScreenTest {
protected:
    // The base setup runs first so that delegate and host exist; the image and template ID must be
    // in the session before showPopup, and ATemplateWithoutSpeechTextShowsNone changes the
    // template ID between the two.
    void SetUp() override {
        SessionScreenTest::SetUp();
        delegate->setMakeUpImage(faceimages::imageOf(faceimages::astronautRGBA()));
        delegate->setAdjustKeyDic(platform::makeSharedMap({{"templateID", "B004"}}));
        presenter = std::make_unique<platform::PopupPresenter>(host);
        presenter->setUsesBlurredBackground(true);
    }

    // The presenter goes first, dropping its reference to the shown popup, then the fixture's own
    // pointer, both before the base tears down the host screen they sit on.
    void TearDown() override {
        presenter.reset();
        popup.reset();
        SessionScreenTest::TearDown();
    }

    // Each call replaces the fixture's popup with a new one; EXPECT rather than ASSERT is used
    // because the helper returns a value, and settle lets the presentation finish so frames are
    // final when the test reads them.
    std::shared_ptr<velorin::SaveViewController> showPopup() {
        popup = std::make_shared<velorin::SaveViewController>();
        EXPECT_TRUE(presenter->presentPopup(popup, true));
        settle();
        return popup;
    }

    // The sticker is the image view behind catBtn; catFrame is in the popup's coordinates,
    // catCentreInWindow in the window's, which is what touches need.
    std::shared_ptr<platform::UIImageView> cat() const { return popup->catBtn(); }
    Rect catFrame() const { return cat()->frame(); }
    Point catCentreInWindow() const { return centreInWindow(*cat()); }
    // The rotation of the sticker's transform, in radians.
    double catAngle() const { return std::atan2(cat()->transform().b, cat()->transform().a); }

    std::unique_ptr<platform::PopupPresenter> presenter;
    std::shared_ptr<velorin::SaveViewController> popup;
};

// The centre (187.5, 333.5) is the middle of the default 375 × 667 screen.
TEST_F(SavePopupTest, SetsItsOwnSizeWithRoundedCornersInTheMiddleOfTheScreen) {
    showPopup();

    const Rect frame = popup->view()->frame();
    EXPECT_EQ(frame.size, Size(245, 399));
    EXPECT_EQ(popup->view()->cornerRadius(), 10);
    EXPECT_EQ(Point(frame.midX(), frame.midY()), Point(187.5, 333.5));
    EXPECT_EQ(presenter->shownPopup(), popup);
}

// The popup is made but never presented, so its frame keeps its origin at (0, 0) and only the size
// depends on the new screen bounds.
TEST_F(SavePopupTest, SizeFollowsTheScreen) {
    platform::UIScreen::mainScreen().setBounds(Rect(0, 0, 414, 736));
    EXPECT_EQ(std::make_shared<velorin::SaveViewController>()->view()->frame(), Rect(0, 0, 284, 468));
}

// catLargeFrame is three loaded sizes wide and tall, shifted up and left by one size; for the
// loaded 64 × 80 sticker that is (−64, −80, 192, 240).
TEST_F(SavePopupTest, ShowsTheResultTheSpeechTextOfTheTemplateAndTheFirstSticker) {
    showPopup();

    EXPECT_EQ(popup->imageView()->image(), delegate->makeUpImage());
    EXPECT_EQ(popup->imageView()->contentMode(), platform::UIViewContentMode::ScaleAspectFit);
    EXPECT_EQ(popup->catTalkText()->text(), "眉形细长如柳叶，温婉柔和，适合大多数脸型。");
    EXPECT_TRUE(popup->catTalkText()->adjustsFontSizeToFitWidth());
    EXPECT_EQ(cat()->image(), platform::UIImage::imageNamed("btn_cat_0"));
    EXPECT_TRUE(popup->table()->isHidden());
    EXPECT_EQ(popup->tablePicName(), (std::vector<std::string>{"btn_cat_0", "btn_cat_1", "btn_cat_2"}));
    EXPECT_EQ(popup->catOldFrame(), catFrame());
    const Size loaded = catFrame().size;
    EXPECT_EQ(popup->catLargeFrame(), Rect(-loaded.width, -loaded.height, 3 * loaded.width, 3 * loaded.height));
}

// Only the last nine subviews are compared, in order, so views added beneath them do not affect
// the test; the chooser table is topmost.
TEST_F(SavePopupTest, StacksTheViewsFromTheResultUpToTheStickerChooser) {
    showPopup();

    const std::vector<std::shared_ptr<platform::UIView>> expected{
        popup->imageView(),       popup->bottonBack(),      popup->topBack(), popup->topTextBtn(),
        popup->weixingFriendsBtn(), popup->weixinCircleBtn(), popup->catBtn(), popup->catTalkText(),
        popup->table()};
    const auto& subviews = popup->view()->subviews();
    ASSERT_GE(subviews.size(), expected.size());
    // The vector is built from the iterator range of the trailing subviews; the size is cast to a
    // signed type for the iterator arithmetic.
    EXPECT_EQ(std::vector(subviews.end() - static_cast<long>(expected.size()), subviews.end()), expected);
}

TEST_F(SavePopupTest, ATemplateWithoutSpeechTextShowsNone) {
    delegate->adjustKeyDic()->set("templateID", "Z999");
    showPopup();
    EXPECT_EQ(popup->catTalkText()->text(), "");
}

// The first entry of the sound settings list is true, which is what turns the save sound on here.
TEST_F(SavePopupTest, PlaysTheSaveSoundWhenSoundsAreOn) {
    delegate->setSetup_main_section0(platform::makeSharedList({true, false}));
    showPopup();
    ASSERT_NE(popup->loadVoice(), nullptr);
    EXPECT_EQ(popup->loadVoice()->volume(), 5.0);
}

// drag is how far the finger moves; moved is where the frame's origin ends up relative to where it
// began, after clamping.
struct DragCase {
    const char* description;
    Point drag;
    // Where the sticker's frame ends, from where it started.
    Point moved;
};

class StickerDrag : public SavePopupTest, public ::testing::WithParamInterface<DragCase> {};

// The sticker loads 64 × 80 at (4, 300) in a popup of 245 × 399.
TEST_P(StickerDrag, KeepsAtLeastSeventyPercentOfTheStickerInside) {
    // The left edge is kept between −0.3 × width and popup width − 0.7 × width, and the top
    // likewise with the height; for "far right", 4 + 400 = 404 is clamped to 200.2, a move of
    // 196.2.
    showPopup();
    const Rect before = catFrame();
    const Point from = catCentreInWindow();

    // The pan starts on the sticker's centre, so its frame follows the finger until it meets a
    // bound.
    window->pan(from, Point(from.x + GetParam().drag.x, from.y + GetParam().drag.y));
    settle();

    EXPECT_NEAR(catFrame().minX() - before.minX(), GetParam().moved.x, 1e-9) << GetParam().description;
    EXPECT_NEAR(catFrame().minY() - before.minY(), GetParam().moved.y, 1e-9) << GetParam().description;
    // A drag only moves the sticker; its size stays the loaded one.
    EXPECT_EQ(catFrame().size, before.size);
}

// The "free" case stays inside the bounds, ending at (64, 200), so it moves by exactly the drag.
INSTANTIATE_TEST_SUITE_P(
    Drags, StickerDrag,
    ::testing::Values(DragCase{"free", {60, -100}, {60, -100}},
                      // 245 − 0.7 × 64 = 200.2 is the farthest left edge on the right.
                      DragCase{"far right", {400, 0}, {200.2 - 4, 0}},
                      // −0.3 × 64 = −19.2 is the farthest left edge on the left.
                      DragCase{"far left", {-100, 0}, {-19.2 - 4, 0}},
                      // −0.3 × 80 = −24 at the top, 399 − 0.7 × 80 = 343 at the bottom.
                      DragCase{"far up", {0, -500}, {0, -24 - 300}},
                      DragCase{"far down", {0, 100}, {0, 343 - 300}}));

// The pan starts on the result image, not on the sticker, yet the sticker still moves by the full
// (30, −40).
TEST_F(SavePopupTest, ADragAnywhereOnThePopupMovesTheSticker) {
    showPopup();
    const Rect before = catFrame();
    const Point start = centreInWindow(*popup->imageView());

    window->pan(start, Point(start.x + 30, start.y - 40));
    settle();

    EXPECT_EQ(catFrame().origin, Point(before.minX() + 30, before.minY() - 40));
}

struct PinchCase {
    double factor;
    double width;
};

class StickerPinch : public SavePopupTest, public ::testing::WithParamInterface<PinchCase> {};

// The width is the loaded 64 times the factor, clamped to 32…192: 0.2 gives 12.8, raised to 32; 5
// gives 320, lowered to 192; 0.75 and 1.5 fall inside as 48 and 96.
TEST_P(StickerPinch, KeepsTheWidthBetweenHalfAndThreeTimesTheLoadedWidth) {
    showPopup();
    const Point centre = centreInWindow(*popup->imageView());

    // The fingers start 100 apart and end 100 × factor apart, so the pinch scale equals the
    // factor.
    window->pinch(centre, 100, 100 * GetParam().factor);
    settle();

    EXPECT_NEAR(catFrame().size.width, GetParam().width, 1e-6) << GetParam().factor;
}

INSTANTIATE_TEST_SUITE_P(Factors, StickerPinch,
                         ::testing::Values(PinchCase{0.2, 32}, PinchCase{0.75, 48}, PinchCase{1.5, 96},
                                           PinchCase{5, 192}));

// A 3× pinch gives the largest width, 192; the expected centre (32, 40) is half the loaded 64 ×
// 80, where the loaded sticker's centre would be with its origin at (0, 0).
TEST_F(SavePopupTest, APinchThatPushesTheStickerPastAnEdgePutsItInTheTopLeftCornerAtItsNewSize) {
    showPopup();
    const Point centre = centreInWindow(*popup->imageView());

    window->pinch(centre, 100, 300);
    settle();

    EXPECT_NEAR(catFrame().size.width, 192, 1e-6);
    EXPECT_EQ(cat()->center(), Point(32, 40));
}

// The first turn sets 0.6; the manual gesture then turns by −0.3 while spreading the fingers, so
// both must apply together to reach 0.3 and scale 1.25.
TEST_F(SavePopupTest, ATwoFingerTurnRotatesTheStickerAndAPinchScalesItAtTheSameTime) {
    showPopup();
    const Point centre = centreInWindow(*popup->imageView());

    window->rotate(centre, 80, 0, 0.6);
    settle();
    EXPECT_NEAR(catAngle(), 0.6, 1e-6);

    // Both fingers apart and turning back: one gesture, both recognised.
    const Point a(centre.x - 40, centre.y), b(centre.x + 40, centre.y);
    // The two fingers start 80 apart on a horizontal line through the image's centre, at angle 0.
    window->sendTouches({{0, a, platform::UITouchPhase::Began}, {1, b, platform::UITouchPhase::Began}});
    for (int step = 1; step <= 10; ++step) {
        const double angle = -0.3 * step / 10;
        // The half-distance grows from 40 to 50 over ten steps, a scale of 50 / 40 = 1.25, while
        // the angle goes from 0 to −0.3.
        const double half = 40 * (1 + 0.25 * step / 10);
        const Point offset(half * std::cos(angle), half * std::sin(angle));
        window->sendTouches({{0, Point(centre.x - offset.x, centre.y - offset.y), platform::UITouchPhase::Moved},
                             {1, Point(centre.x + offset.x, centre.y + offset.y), platform::UITouchPhase::Moved}});
    }
    // The fingers are lifted at their starting points; the expected angle and scale show that the
    // last Moved step is what counts.
    window->sendTouches({{0, a, platform::UITouchPhase::Ended}, {1, b, platform::UITouchPhase::Ended}});
    settle();

    EXPECT_NEAR(catAngle(), 0.3, 1e-6);
    // For a transform that is a rotation times a uniform scale, a and b are scale × cos and scale
    // × sin, so their hypotenuse is the scale.
    const double scale = std::hypot(cat()->transform().a, cat()->transform().b);
    EXPECT_NEAR(scale, 1.25, 1e-6);
}

// The sticker is first moved and turned, so that the final check can show that picking a row keeps
// that placement.
TEST_F(SavePopupTest, ATapOnTheStickerOpensTheChooserAndARowSwapsThePictureOnly) {
    showPopup();
    window->pan(catCentreInWindow(), Point(catCentreInWindow().x + 50, catCentreInWindow().y - 60));
    window->rotate(centreInWindow(*popup->imageView()), 80, 0, 0.4);
    settle();
    const Rect placed = catFrame();
    // The capture starts here, so only log lines from the tap onward are searched.
    platform::SystemLogCapture log;

    tapCentreOf(*cat());
    settle();
    ASSERT_FALSE(popup->table()->isHidden());
    EXPECT_TRUE(log.contains("click-cat"));
    // The chooser shows one row per entry of tablePicName, three in all.
    ASSERT_EQ(popup->table()->visibleCells().size(), 3u);
    const auto third = popup->table()->cellForRowAtIndexPath(platform::IndexPath::forRow(2));
    EXPECT_EQ(third->borderWidth(), 3);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::UIImageView>(third->backgroundView())->image(),
              platform::UIImage::imageNamed("btn_cat_2"));

    tapCentreOf(*third);
    settle();

    EXPECT_TRUE(popup->table()->isHidden());
    // The logged line ends with the chosen row's index.
    EXPECT_TRUE(log.contains("--------->2"));
    EXPECT_EQ(cat()->image(), platform::UIImage::imageNamed("btn_cat_2"));
    EXPECT_EQ(catFrame(), placed);
}

// The capture is 245 × 399 points at scale 2, so alphaAt doubles point coordinates and passes row
// before column, as cv::Mat::at expects; the alpha byte is the fourth channel.
TEST_F(SavePopupTest, ThePictureForSharingIsThePopupWithoutTheTopTextAndShareButtons) {
    showPopup();
    const std::uint64_t before = window->displayVersion();

    const platform::UIImagePtr picture = popup->getCappureImg();

    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), Size(245, 399));
    EXPECT_EQ(picture->scale(), 2);
    const cv::Mat& pixels = picture->pixels();
    const auto alphaAt = [&](double x, double y) { return pixels.at<cv::Vec4b>(int(y * 2), int(x * 2))[3]; };
    EXPECT_EQ(alphaAt(120, 5), 0) << "the top band stays empty";
    EXPECT_EQ(alphaAt(120, 200), 255);
    // Where the share button was, the top band's picture shows, as it does beside the buttons.
    const Rect button = popup->weixinCircleBtn()->frame();
    const cv::Vec4b underButton = pixels.at<cv::Vec4b>(int(button.midY() * 2), int(button.midX() * 2));
    // The band is sampled at the button's height, two points to the left of it, to compare with
    // the pixel under the button.
    const cv::Vec4b band = pixels.at<cv::Vec4b>(int(button.midY() * 2), int((button.minX() - 2) * 2));
    EXPECT_LT(cv::norm(cv::Vec4i(underButton) - cv::Vec4i(band)), 40);
    // The top text and share buttons are visible again after the capture, and a higher display
    // version shows the window was drawn for it.
    EXPECT_FALSE(popup->topTextBtn()->isHidden());
    EXPECT_FALSE(popup->weixinCircleBtn()->isHidden());
    EXPECT_FALSE(popup->weixingFriendsBtn()->isHidden());
    EXPECT_GT(window->displayVersion(), before);
}

// button is a pointer to the getter of the share button to tap; event is the one analytics event
// expected, scene the scene number in the request.
struct ShareCase {
    const char* description;
    std::shared_ptr<platform::UIButton> (velorin::SaveViewController::*button)() const;
    const char* event;
    int scene;
};

class ImageShare : public SavePopupTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ImageShare, SendsTheEventThenThePictureToItsScene) {
    showPopup();

    // The member pointer is called on the raw popup to get the button to tap.
    tapCentreOf(*(popup.get()->*GetParam().button)());
    settle();

    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{GetParam().event});
    const std::vector<platform::Value> requests = outboxRequests();
    ASSERT_EQ(requests.size(), 1u) << GetParam().description;
    const platform::Map& request = *requests[0].map();
    EXPECT_EQ(request.get("scene"), platform::Value(GetParam().scene));
    EXPECT_EQ(request.get("kind"), platform::Value("image"));
    ASSERT_EQ(openedAddresses.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks the opened address begins
    // with the WeChat send prefix and app ID.
    EXPECT_EQ(openedAddresses[0].rfind(std::string("weixin://sendreq?appid=") + kWeChatAppId, 0), 0u);

    // The first entry in the outbox folder is taken as the package written for this request.
    const std::string package = outboxFolder() + "/" + platform::listDirectory(outboxFolder())->front();
    const auto image = platform::UIImage::imageWithContentsOfFile(package + "/image.jpg");
    ASSERT_NE(image, nullptr);
    // 490 × 798 is the 245 × 399 capture at scale 2.
    EXPECT_EQ(image->pixelWidth(), 490);
    EXPECT_EQ(image->pixelHeight(), 798);
    const auto thumb = platform::UIImage::imageWithContentsOfFile(package + "/thumb.png");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(std::max(thumb->pixelWidth(), thumb->pixelHeight()), 280);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ImageShare,
                         ::testing::Values(ShareCase{"chat", &velorin::SaveViewController::weixingFriendsBtn,
                                                     "save_shareWeiXin", 0},
                                           ShareCase{"timeline", &velorin::SaveViewController::weixinCircleBtn,
                                                     "save_shareWeiXinFriends", 1}));

// The link card logs no analytics event, goes to scene 0 and carries a thumbnail whose longer side
// is 300, where the image shares use 280.
TEST_F(SavePopupTest, TheTopTextSendsALinkCardOfTheStorePageToAChat) {
    showPopup();

    tapCentreOf(*popup->topTextBtn());
    settle();

    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{});
    const std::vector<platform::Value> requests = outboxRequests();
    ASSERT_EQ(requests.size(), 1u);
    const platform::Map& request = *requests[0].map();
    EXPECT_EQ(request.get("kind"), platform::Value("webpage"));
    EXPECT_EQ(request.get("scene"), platform::Value(0));
    EXPECT_EQ(request.get("title"), platform::Value("Velorin-App"));
    EXPECT_EQ(request.get("description"), platform::Value("你也来试试吧！"));
    EXPECT_EQ(request.get("webpageUrl"), platform::Value(velorin::SaveViewController::kStorePageAddress));
    const std::string package = outboxFolder() + "/" + platform::listDirectory(outboxFolder())->front();
    const auto thumb = platform::UIImage::imageWithContentsOfFile(package + "/thumb.png");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(std::max(thumb->pixelWidth(), thumb->pixelHeight()), 300);
}

struct MissingCase {
    const char* description;
    std::shared_ptr<platform::UIButton> (velorin::SaveViewController::*button)() const;
};

class WeChatMissing : public SavePopupTest, public ::testing::WithParamInterface<MissingCase> {};

// WeChat is marked absent before the popup exists, and each of the three buttons must then show
// the same alert and send nothing.
TEST_P(WeChatMissing, AsksToInstallWeChatAndSendsNothing) {
    weChatInstalled = false;
    showPopup();

    tapCentreOf(*(popup.get()->*GetParam().button)());
    settle();

    const auto shown = alert();
    ASSERT_TRUE(shown.has_value()) << GetParam().description;
    EXPECT_EQ(shown->title, "未安装微信");
    EXPECT_EQ(shown->message, "请安装微信并登陆再分享！");
    EXPECT_EQ(shown->buttonTitles, std::vector<std::string>{"确定"});
    EXPECT_EQ(outboxRequests().size(), 0u);
    EXPECT_TRUE(openedAddresses.empty());

    // Answering the alert only closes it; the popup stays shown.
    answerAlert("确定");
    EXPECT_FALSE(alert().has_value());
    EXPECT_EQ(presenter->shownPopup(), popup);
}

INSTANTIATE_TEST_SUITE_P(Shares, WeChatMissing,
                         ::testing::Values(MissingCase{"chat", &velorin::SaveViewController::weixingFriendsBtn},
                                           MissingCase{"timeline", &velorin::SaveViewController::weixinCircleBtn},
                                           MissingCase{"link card", &velorin::SaveViewController::topTextBtn}));

// Even without WeChat, sharePrepare(true) redraws the window for the picture before the alert, and
// the share buttons end up visible.
TEST_F(SavePopupTest, WithWeChatMissingTheImageShareStillDrawsThePictureFirst) {
    weChatInstalled = false;
    showPopup();
    const std::uint64_t before = window->displayVersion();

    popup->sharePrepare(true);

    EXPECT_GT(window->displayVersion(), before);
    EXPECT_FALSE(popup->weixingFriendsBtn()->isHidden());
    EXPECT_TRUE(alert().has_value());
}

// Only an address whose scheme is the WeChat app ID is taken; any other address returns false, and
// neither shows an alert.
TEST_F(SavePopupTest, AResponseAddressHandedToThePopupGoesToTheWeChatClientAndShowsNothing) {
    showPopup();

    EXPECT_TRUE(popup->handleOpenURL(std::string(kWeChatAppId) + "://platformId=wechat&errCode=0"));
    EXPECT_FALSE(popup->handleOpenURL("https://example.com/?errCode=0"));
    settle();

    EXPECT_FALSE(alert().has_value());
}

struct FitCase {
    Size image;
    Size limit;
    Size fitted;
};

class ThumbFit : public ::testing::TestWithParam<FitCase> {};

// The image is scaled by one factor so its longer relative side meets the limit: 375 × 667 into
// 280 uses 280 / 667, giving 157.42 × 280; 300 × 300 is scaled down to 280 × 280.
TEST_P(ThumbFit, FitsTheLimitWithTheImagesProportions) {
    const Size fitted = velorin::SaveViewController::thumbSize(GetParam().image, GetParam().limit);
    EXPECT_NEAR(fitted.width, GetParam().fitted.width, 0.005);
    EXPECT_NEAR(fitted.height, GetParam().fitted.height, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThumbFit,
                         ::testing::Values(FitCase{{375, 667}, {280, 280}, {157.42, 280}},
                                           FitCase{{600, 300}, {300, 300}, {300, 150}},
                                           FitCase{{300, 300}, {280, 280}, {280, 280}},
                                           FitCase{{1080, 1440}, {300, 300}, {225, 300}}));

// A 200 × 100 image already fits 280 and comes back as the same pointer; the 375 × 667 pixel image
// at scale 2 comes back at scale 1 as 157 × 280 pixels; null gives null.
TEST(ThumbImage, AnImageThatFitsIsReturnedItselfAndALargerOneIsScaledAtScaleOne) {
    const auto small = platform::UIImage::imageWithPixels(cv::Mat(100, 200, CV_8UC4, cv::Scalar(1, 2, 3, 255)));
    EXPECT_EQ(velorin::SaveViewController::thumbImageWithImage(small, Size(280, 280)), small);

    const auto large = platform::UIImage::imageWithPixels(cv::Mat(667, 375, CV_8UC4, cv::Scalar(1, 2, 3, 255)), 2);
    const auto thumb = velorin::SaveViewController::thumbImageWithImage(large, Size(280, 280));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->scale(), 1);
    EXPECT_EQ(thumb->pixelWidth(), 157);
    EXPECT_EQ(thumb->pixelHeight(), 280);
    EXPECT_EQ(velorin::SaveViewController::thumbImageWithImage(nullptr, Size(280, 280)), nullptr);
}

}  // namespace
}  // namespace makeoverscreens

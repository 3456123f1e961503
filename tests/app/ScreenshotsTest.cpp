/*
 * Launches the app for each of seventeen screen cases, drives it to one screen, draws the window
 * at scale 2 and checks that the screen's key views put the expected pixels inside their own
 * frames. Each ScreenCase pairs a show method with an expect method, and the single TEST_P runs
 * show, draws and keeps the frame, checks its size, then runs expect on it. SetUp copies the
 * resources so that the configuration sends uploads to a server that holds them, and updates
 * either to a local demo content server or to an unused port; only then does it launch. The free
 * helpers do the pixel work: they compare a drawn region with an image scaled the way an
 * aspect-fit or aspect-fill view scales it, find labels by text, and pick the middle third of a
 * label's line, where only glyphs paint. TearDown cancels any held upload, waits for background
 * work and restores the bundle path and the defaults for the next case.
 */
#include <algorithm>
#include <map>
#include <stdexcept>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "AppTestSupport.h"
#include "config/ParameterTable.h"
#include "config/loadParameterPlist.h"
#include "home/HtmlBundleSlot.h"
#include "home/WebViewController.h"
#include "makeover/CourseViewController.h"
#include "makeover/ResultViewController.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/clients/CommunityFeedViewController.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/values/PropertyList.h"
#include "platform/web/LitehtmlWebViewEngine.h"
#include "platform/web/WebViewPage.h"
#include "server/ServerThread.h"
#include "support/ResourceCopy.h"
#include "support/LoopbackServer.h"
#include "settings/QRScanViewController.h"
#include "settings/SetUpViewController.h"
#include "settings/VersionInfoViewController.h"
#include "support/QRCodePictures.h"
#include "ui/ClickImage.h"

namespace velorin::testing {
namespace {

namespace fs = std::filesystem;
using platform::Rect;
using platform::testing::drawAndKeepScreenshot;
using platform::testing::Frame;
using platform::testing::Rgba;

// Points to pixels: the 375 × 667 point window comes out as the 750 × 1334 pixels the test
// asserts.
constexpr double kScale = Frame::kScale;
// Encoded into the camera's QR picture and compared exactly with the status label, so it must
// survive encoding and decoding unchanged, newline included.
constexpr const char* kScannedText = "正品验证：Velorin 眉笔 编号 0042\nhttps://velorin.example/verify?code=A1B2C3";
// The background the settings screens' text is told apart from.
const Rgba kWhite{255, 255, 255, 255};

// A makeover server that receives the photo upload and keeps it waiting until the server goes, so
// that the upload screen stays in its waiting state for as long as a test looks at it.
class HeldUploadServer {
public:
    // The handler is registered before start, so the very first upload is already held.
    HeldUploadServer() {
        loopback_.server().Post("/upload", [this](const auto&, auto& response) {
            std::unique_lock lock(mutex_);
            // The predicate form returns at once if stopping_ was set before the wait, and it
            // ignores spurious wake-ups.
            released_.wait(lock, [this] { return stopping_; });
            // Only reached once the server is going, after the test has drawn and checked its
            // frame.
            response.status = 503;
        });
        loopback_.start();
    }
    // Runs before the members are destroyed: held requests are released while loopback_ still
    // exists, and loopback_, declared last, is destroyed before the mutex and condition variable
    // that its handler threads use.
    ~HeldUploadServer() {
        {
            const std::lock_guard lock(mutex_);
            // Set under the lock so a handler between checking the predicate and sleeping cannot
            // miss it.
            stopping_ = true;
        }
        released_.notify_all();
    }

    // Used both as the configured upload address and to check that the loaded configuration really
    // names it.
    std::string uploadAddress() const { return loopback_.url("/upload"); }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    testsupport::LoopbackServer loopback_;
};

// A copy of the resources whose configuration names the given addresses (element 1 of each list).
class BundleWithAddresses {
public:
    // The copy lives in folder_, which goes with this object; whatever bundle path points here
    // must be reset before it is destroyed.
    BundleWithAddresses(const std::string& sourceResources, const std::map<std::string, std::string>& addresses) {
        testsupport::copyResourcesWithAddresses(sourceResources, folder_.path(), addresses);
    }

    const std::string& path() const { return folder_.path(); }

private:
    testsupport::TempDir folder_;
};

// The reference makeover server on a free port of 127.0.0.1, made once per process when a screen
// needs real results (its face models take a moment to load).
class ReferenceMakeoverServer {
public:
    // A function-local static, made on the first Result case and kept until the process ends; if
    // its constructor throws, the next call tries again.
    static ReferenceMakeoverServer& shared() {
        static ReferenceMakeoverServer server;
        return server;
    }

    // The upload and makeup addresses get their paths, while the download address is the bare base
    // URL.
    std::map<std::string, std::string> makeoverAddresses() const {
        const std::string base = server_->baseUrl();
        return {{"upLoadImageURL", base + "/makeover/upload"},
                {"makeUpURLnew", base + "/makeover/makeup"},
                {"downloadImageURL", base}};
    }

private:
    // ServerThread::start reports failure with a null pointer and a message; throwing turns that
    // into a failed test instead of a server that does not exist.
    ReferenceMakeoverServer() {
        refserver::ServerOptions options;
        options.dataDir = data_.path();
        options.templatesDir = VELORIN_SERVER_TEMPLATES;
        std::string error;
        server_ = refserver::ServerThread::start(options, error);
        if (!server_) {
            throw std::runtime_error("the reference server does not start: " + error);
        }
    }

    // Declared before server_, so server_ is destroyed first and the data folder outlives the
    // server thread object.
    testsupport::TempDir data_;
    std::unique_ptr<refserver::ServerThread> server_;
};

// VELORIN_TEST_FIXTURES, when set, overrides the folder; otherwise fixture("astronaut.jpg") gives
// the tests/fixtures folder beside the source resources, with "/astronaut.jpg" added.
std::string fixture(const std::string& name) {
    const char* folder = std::getenv("VELORIN_TEST_FIXTURES");
    return (folder != nullptr ? std::string(folder) : std::string(VELORIN_SOURCE_RESOURCES "/../tests/fixtures")) + "/" +
           name;
}

// A picture with no face in it: diagonal colour bands.
platform::UIImagePtr bandsPicture() {
    // 480 rows by 360 columns: a 360 × 480 portrait picture with four channels, the fourth fully
    // opaque in every band.
    cv::Mat pixels(480, 360, CV_8UC4);
    for (int y = 0; y < pixels.rows; ++y) {
        for (int x = 0; x < pixels.cols; ++x) {
            // Bands 60 pixels wide along x + y and cycling through three colours: at x = 70, y =
            // 10, the sum 80 gives band 1; at sum 180 the cycle is back to band 0.
            const int band = ((x + y) / 60) % 3;
            pixels.at<cv::Vec4b>(y, x) = band == 0   ? cv::Vec4b(220, 60, 40, 255)
                                         : band == 1 ? cv::Vec4b(40, 160, 90, 255)
                                                     : cv::Vec4b(50, 70, 200, 255);
        }
    }
    return platform::UIImage::imageWithPixels(pixels);
}

// A null target view converts into the window, so the frame is in window points.
Rect frameInWindow(const platform::UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

// The middle third of a centred one-line label's line, in window points: glyphs paint there
// whatever the text's width, and nothing else inside the label's frame does (a button's rounded
// ends, a bar's side items).
Rect middleOfLine(const Rect& labelFrame, const platform::UIFont& font) {
    // A line is taken as 1.2 times the point size: a 17 pt font gives a band 20.4 points tall
    // centred on the label, and a 300-point-wide label gives the stretch from 100 to 200 points
    // in.
    const double lineHeight = font.pointSize * 1.2;
    return {labelFrame.minX() + labelFrame.size.width / 3, labelFrame.midY() - lineHeight / 2,
            labelFrame.size.width / 3, lineHeight};
}

Rect middleOfLine(const platform::UILabel& label) { return middleOfLine(frameInWindow(label), label.font()); }

// How far, on average over the image's opaque pixels and their colour channels, the picture drawn
// where an aspect-fit image view shows its image is from the image itself, scaled to that size.
// An image less than half opaque is too little to tell from what is behind it: infinitely far.
double distanceFromItsImage(const Frame& drawn, const platform::UIImageView& view) {
    // The view must have an image; callers assert this first.
    const platform::UIImage& image = *view.image();
    const Rect frame = frameInWindow(view);
    // Aspect fit: the smaller ratio. A 360 × 480 image in a 300 × 300 frame gives 0.625, so 225 ×
    // 300 points, which is 450 × 600 pixels.
    const double fit = std::min(frame.size.width / image.size().width, frame.size.height / image.size().height);
    const cv::Size fitted(static_cast<int>(image.size().width * fit * kScale),
                          static_cast<int>(image.size().height * fit * kScale));
    cv::Mat expected;
    cv::resize(image.pixels(), expected, fitted, 0, 0, cv::INTER_AREA);
    // One pixel in from every edge, where the drawing blends with what is around the picture.
    const cv::Rect inner(1, 1, fitted.width - 2, fitted.height - 2);
    // The image's left and top edges, centred in the frame, rounded up to whole pixels, then
    // stepped in by one to line up with inner; the rectangle must lie inside the drawn pixels or
    // OpenCV's region lookup fails.
    const cv::Rect shown(static_cast<int>(std::ceil(frame.midX() * kScale - fitted.width / 2.0)) + 1,
                         static_cast<int>(std::ceil(frame.midY() * kScale - fitted.height / 2.0)) + 1, inner.width,
                         inner.height);
    cv::Mat alpha;
    // Only the expected image's own fully opaque pixels count, so transparent corners never
    // compare with whatever is drawn behind them.
    cv::extractChannel(expected(inner), alpha, 3);
    const cv::Mat opaque = alpha == 255;
    // For 448 × 598 inner pixels, fewer than 133,952 opaque ones give infinity, which no
    // kSameImage check passes.
    if (cv::countNonZero(opaque) < inner.area() / 2) {
        return std::numeric_limits<double>::infinity();
    }
    cv::Mat difference;
    cv::absdiff(drawn.pixels()(shown), expected(inner), difference);
    // The mask averages only opaque pixels; the three colour channels are then averaged together,
    // and alpha is left out.
    const cv::Scalar mean = cv::mean(difference, opaque);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// The same for an aspect-fill image view, over the middle of its frame (where no control lies over
// the result screen's image).
double distanceFromItsFilledImage(const Frame& drawn, const platform::UIImageView& view) {
    const platform::UIImage& image = *view.image();
    const Rect frame = frameInWindow(view);
    // Aspect fill: the larger ratio. A 1280 × 720 image in a 375 × 400 frame gives about 0.556, so
    // about 711 × 400 points, which is 1422 × 800 pixels.
    const double fill = std::max(frame.size.width / image.size().width, frame.size.height / image.size().height);
    const cv::Size filled(static_cast<int>(std::lround(image.size().width * fill * kScale)),
                          static_cast<int>(std::lround(image.size().height * fill * kScale)));
    cv::Mat expected;
    cv::resize(image.pixels(), expected, filled, 0, 0, cv::INTER_AREA);
    // Where the scaled image's top-left pixel lands; negative when the image overflows the frame,
    // as aspect fill usually makes it.
    const cv::Point imageOrigin(static_cast<int>(std::lround(frame.midX() * kScale - filled.width / 2.0)),
                                static_cast<int>(std::lround(frame.midY() * kScale - filled.height / 2.0)));
    // The frame's central 40 % in each direction, which always lies within the filled image
    // because the image covers the whole frame.
    const cv::Rect middle(static_cast<int>((frame.minX() + frame.size.width * 0.3) * kScale),
                          static_cast<int>((frame.minY() + frame.size.height * 0.3) * kScale),
                          static_cast<int>(frame.size.width * 0.4 * kScale),
                          static_cast<int>(frame.size.height * 0.4 * kScale));
    cv::Mat difference;
    // Subtracting the image origin moves the window-pixel rectangle into the scaled image's own
    // pixel coordinates.
    cv::absdiff(drawn.pixels()(middle), expected(middle - imageOrigin), difference);
    // No mask here: every pixel in the middle, alpha channel excluded from the final average.
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// The most that the mean channel difference, out of 255 levels, may be for a drawn picture to
// count as its image.
constexpr double kSameImage = 12;

bool isLight(const Rgba& pixel) { return pixel.red > 200 && pixel.green > 200 && pixel.blue > 200; }

// The home page's start-link colour, (226, 92, 120), passes: red above 190, green below 130, blue
// between 90 and 160.
bool isRose(const Rgba& pixel) { return pixel.red > 190 && pixel.green < 130 && pixel.blue > 90 && pixel.blue < 160; }

// Depth-first in subview order, each subview checked before its own subviews; the root itself is
// never checked, and nullptr means no label shows exactly that text.
std::shared_ptr<platform::UILabel> labelShowing(const platform::UIView& root, const std::string& text) {
    for (const auto& subview : root.subviews()) {
        if (const auto label = std::dynamic_pointer_cast<platform::UILabel>(subview); label && label->text() == text) {
            return label;
        }
        if (auto found = labelShowing(*subview, text)) {
            return found;
        }
    }
    return nullptr;
}

// Declared ahead so ScreenCase can hold pointers to its member functions.
class Screenshots;

struct ScreenCase {
    // Both the test name's suffix and the screenshot's file name, so it must be a valid test name.
    const char* name;
    // Called on the fixture after SetUp has launched the app and settled it.
    void (Screenshots::*show)();
    // Given the drawn frame once show has returned.
    void (Screenshots::*expectKeyViewsPainted)(const Frame&);
    // The content server offers the newer demo bundle instead of the app's own.
    bool servesDemoBundle = false;
};

// The launched app in its window of 375 × 667 points, driven to one of its screens and drawn at
// scale 2 once everything due has run and every transition has ended. The picture is written to
// VELORIN_SCREENSHOT_DIR when that is set, so that a person can look at it.
class Screenshots : public AppTest, public ::testing::WithParamInterface<ScreenCase> {
public:
    // The home page as a later appearance shows it: no tour, the advertisement counted down.
    void showHome() {
        // Presenting and dismissing a blank controller without animation makes the home screen
        // disappear and appear again.
        homeScreen()->presentViewController(std::make_shared<platform::UIViewController>(), false);
        homeScreen()->dismissViewControllerAnimated(false);
        // Runs the advertisement's countdown to its end.
        platform::RunLoop::main().advance(WebViewController::kAdSeconds);
        settle();
    }

    void expectHomeShowsItsPageWithTheStartLink(const Frame& drawn) {
        // The link's box must be over half filled with this colour.
        expectStartLinkIn(drawn, Rgba{226, 92, 120, 255});
        EXPECT_EQ(homeScreen()->title(), "眉妆试戴");
    }

    // Nothing to do: the advertisement is what SetUp leaves on screen after launch and one settle.
    void showAdvertisement() {}

    void expectAdvertisementWithItsCountdown(const Frame& drawn) {
        const auto picture = std::dynamic_pointer_cast<platform::UIImageView>(
            homeScreen()->view()->viewWithTag(WebViewController::kAdPictureTag));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->image(), nullptr);
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        EXPECT_LT(distanceFromItsImage(drawn, *picture), kSameImage);
        const auto& label = *homeScreen()->timeCountLabel();
        // The countdown as it reads once SetUp's settle has advanced the run loop by one second.
        EXPECT_EQ(label.text(), "2");
        EXPECT_GT(drawn.countIn(frameInWindow(label), isLight), 20);
    }

    void showTourFirstPage() {
        // With no earlier appearance, the tour follows the advertisement.
        platform::RunLoop::main().advance(WebViewController::kAdSeconds);
        settle();
    }

    void expectTourPageDrawn(const Frame& drawn, int page) {
        const auto pager = homeScreen()->PScrollView();
        ASSERT_NE(pager, nullptr);
        // Checks that the pans really turned the pages, not only that some picture is drawn.
        EXPECT_EQ(pager->currentPage(), page);
        const auto picture =
            std::dynamic_pointer_cast<platform::UIImageView>(pager->viewForPage(page)->subviews().at(0));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->image(), nullptr);
        EXPECT_LT(distanceFromItsImage(drawn, *picture), kSameImage);
    }

    void expectTourFirstPage(const Frame& drawn) {
        expectTourPageDrawn(drawn, 0);
        EXPECT_FALSE(homeScreen()->skipBtn()->isHidden());
    }

    void showTourLastPage() {
        showTourFirstPage();
        // Each right-to-left pan from x = 330 to x = 40 turns one page, so two pans go from page 0
        // to page 2; settling after each lets the pager come to rest before the next one.
        for (int page = 0; page < 2; ++page) {
            delegate->window()->pan({330, 300}, {40, 300});
            settle();
        }
    }

    void expectTourLastPageWithItsStartButton(const Frame& drawn) {
        expectTourPageDrawn(drawn, 2);
        const auto start = homeScreen()->startBtn();
        ASSERT_FALSE(start->isHidden());
        // Light glyphs in the title line and, across the whole button, over 2000 reddish pixels of
        // its fill.
        EXPECT_GT(drawn.countIn(middleOfLine(*start->titleLabel()), isLight), 100);
        EXPECT_GT(drawn.countIn(frameInWindow(*start), [](const Rgba& pixel) { return pixel.red > 180 && pixel.green < 120; }),
                  2000);
    }

    // The demo bundle downloaded in the background, then a later appearance.
    void showHomeAfterUpdate() {
        // Only the case with servesDemoBundle set points httpUpdateURL at the demo content server;
        // this waits up to ten seconds for the download to move the slot to File1.
        ASSERT_TRUE(platform::RunLoop::main().runUntil(
            [] { return currentHtmlBundleSlot() == HtmlBundleSlot::File1; }, 10.0));
        showHome();
    }

    void expectHomeShowsTheDemoBundle(const Frame& drawn) {
        expectStartLinkIn(drawn, Rgba{63, 127, 196, 255});
        EXPECT_EQ(homeScreen()->title(), "眉妆试戴 · 新版");
    }

    void expectStartLinkIn(const Frame& drawn, const Rgba& colour) {
        const auto engine =
            std::dynamic_pointer_cast<platform::LitehtmlWebViewEngine>(homeScreen()->webView()->engine());
        ASSERT_NE(engine, nullptr);
        // The boxes are in the web view's coordinates, found by the selector in the laid-out page.
        const auto boxes = engine->page()->boxesOf("#start");
        ASSERT_FALSE(boxes.empty());
        const Rect start = homeScreen()->webView()->convertRectToView(boxes.front(), nullptr);
        // Each channel within 11 levels of the colour; a 100 × 40 point box needs over 100 × 40 ×
        // 4 / 2 = 8000 such pixels.
        EXPECT_GT(drawn.countIn(start, [&](const Rgba& pixel) {
            return std::abs(pixel.red - colour.red) < 12 && std::abs(pixel.green - colour.green) < 12 &&
                   std::abs(pixel.blue - colour.blue) < 12;
        }),
                  static_cast<int>(start.size.width * start.size.height * kScale * kScale / 2));
    }

    // In a stack of its own, as the screens that open it have: the home screen hides its bar.
    void showCommunityFeed() {
        // Presented animated; settle lets the transition end before drawing.
        feedStack_ = platform::UINavigationController::initWithRootViewController(community.feedViewController());
        home()->presentViewController(feedStack_, true);
        settle();
    }

    void expectFeedShowsItsTitleAndSignInButton(const Frame& drawn) {
        ASSERT_NE(std::dynamic_pointer_cast<platform::CommunityFeedViewController>(feedStack_->topViewController()),
                  nullptr);
        const auto bar = feedStack_->navigationBar();
        // Sampled 150 points in from the bar's left and 2 below its top, a spot taken as plain bar
        // colour.
        const Rgba barColour = drawn.at({frameInWindow(*bar).minX() + 150, frameInWindow(*bar).minY() + 2});
        // The bar's own view of where its title label is: the label does not know the bar as its superview.
        const Rect title = bar->convertRectToView(bar->titleLabel()->frame(), nullptr);
        EXPECT_GT(drawn.countDifferentIn(middleOfLine(title, bar->titleLabel()->font()), barColour, 60), 100);
        // The sign-in button is the bar's right item; showCommunitySignIn taps it.
        const auto signIn = std::dynamic_pointer_cast<platform::UIButton>(bar->rightView());
        ASSERT_NE(signIn, nullptr);
        EXPECT_EQ(signIn->currentTitle(), "登录");
        EXPECT_GT(drawn.countDifferentIn(middleOfLine(*signIn->titleLabel()), barColour, 60), 100);
    }

    void showCommunitySignIn() {
        showCommunityFeed();
        // The sign-in screen is presented over feedStack_ in a navigation stack of its own, which
        // the expect method looks for.
        tapCentreOf(*feedStack_->navigationBar()->rightView());
    }

    void expectSignInShowsIconTextsAndButton(const Frame& drawn) {
        const auto stack =
            std::dynamic_pointer_cast<platform::UINavigationController>(feedStack_->presentedViewController());
        ASSERT_NE(stack, nullptr);
        const auto& view = *stack->topViewController()->view();
        const Rgba background{255, 245, 247, 255};
        // Only labels, image views and buttons count; anything else is skipped by the continue
        // below, and exactly four must be checked.
        int checked = 0;
        for (const auto& subview : view.subviews()) {
            // Names the subview's class in any failure raised below.
            SCOPED_TRACE(std::string(subview->className()));
            if (const auto label = std::dynamic_pointer_cast<platform::UILabel>(subview)) {
                EXPECT_GT(drawn.countDifferentIn(middleOfLine(*label), background, 60), 100) << label->text();
            } else if (const auto icon = std::dynamic_pointer_cast<platform::UIImageView>(subview)) {
                ASSERT_NE(icon->image(), nullptr);
                EXPECT_LT(distanceFromItsImage(drawn, *icon), kSameImage);
            } else if (const auto button = std::dynamic_pointer_cast<platform::UIButton>(subview)) {
                const Rect frame = frameInWindow(*button);
                // The button's fill must cover over 80 % of its frame: a 300 × 44 point button
                // needs over 42,240 of its 52,800 pixels.
                EXPECT_GT(drawn.countDifferentIn(frame, background, 30),
                          static_cast<int>(frame.size.width * frame.size.height * kScale * kScale * 0.8));
                EXPECT_GT(drawn.countIn(middleOfLine(*button->titleLabel()), isLight), 100);
            } else {
                continue;
            }
            ++checked;
        }
        EXPECT_EQ(checked, 4);
    }

    // A photo with a face, unlike bandsPicture.
    void showUploadScreen() { openUploadScreenWith(platform::UIImage::imageWithContentsOfFile(fixture("astronaut.jpg"))); }

    void expectUploadScreenShowsThePhotoTipAndButtons(const Frame& drawn) {
        // The astronaut photo raises no alert, as the bands picture does.
        ASSERT_FALSE(platform::visibleAlert(*delegate->window()).has_value());
        const auto photo = photoView();
        ASSERT_NE(photo, nullptr);
        ASSERT_NE(photo->image(), nullptr);
        EXPECT_LT(distanceFromItsImage(drawn, *photo), kSameImage);
        const auto tip = tipView();
        ASSERT_NE(tip, nullptr);
        ASSERT_NE(tip->image(), nullptr);
        EXPECT_LT(distanceFromItsImage(drawn, *tip), kSameImage);
        for (const auto& button : {upload_->nextBtn(), upload_->reTakePhoto()}) {
            ASSERT_NE(button, nullptr);
            const Rect frame = frameInWindow(*button);
            // One fifth in from the button's left at mid height, clear of the centred title, is
            // taken as its fill.
            const Rgba fill = drawn.at({frame.minX() + frame.size.width / 5, frame.midY()});
            EXPECT_GT(drawn.countDifferentIn(middleOfLine(*button->titleLabel()), fill, 60), 100)
                << button->currentTitle().value_or("");
        }
    }

    void showWaitingOverlay() {
        showUploadScreen();
        // Starts the upload that HeldUploadServer keeps waiting, so the overlay stays up while the
        // frame is drawn.
        tapCentreOf(*upload_->nextBtn());
    }

    void expectOverlaySpinnerAndTextOnItsDarkBox(const Frame& drawn) {
        const auto& overlay = *upload_->HUD();
        ASSERT_TRUE(overlay.isShown());
        const Rect box = frameInWindow(*overlay.bezelView());
        // Six points in from the box's left edge, at its middle, must be dark.
        EXPECT_LT(drawn.at({box.minX() + 6, box.midY()}).red, 100);
        EXPECT_GT(drawn.countIn(frameInWindow(*overlay.activityIndicator()), isLight), 100);
        EXPECT_GT(drawn.countIn(middleOfLine(*overlay.label()), isLight), 100);
    }

    void showNoFaceAlert() {
        // No face in the bands picture, so the screen answers with an alert; waiting up to ten
        // seconds covers the face check, and settle lets the alert fade in.
        openUploadScreenWith(bandsPicture());
        ASSERT_TRUE(platform::RunLoop::main().runUntil(
            [this] { return platform::visibleAlert(*delegate->window()).has_value(); }, 10.0));
        settle();
    }

    void expectAlertShowsItsTitleMessageAndButton(const Frame& drawn) {
        const auto alert = platform::visibleAlert(*delegate->window());
        ASSERT_TRUE(alert.has_value());
        const Rgba box{247, 247, 247, 255};
        for (const std::string& text : {alert->title, alert->message}) {
            // Found anywhere in the window, since the alert's labels are not the upload screen's.
            const auto label = labelShowing(*delegate->window(), text);
            ASSERT_NE(label, nullptr) << text;
            EXPECT_GT(drawn.countDifferentIn(middleOfLine(*label), box, 60), 100) << text;
        }
        // Pixels off the box's colour inside the first button's frame are its title.
        EXPECT_GT(drawn.countDifferentIn(alert->buttonFrames.at(0), box, 60), 100);
        // The upload screen behind is dimmed: its white shows grey.
        EXPECT_LT(drawn.at({5, 300}).red, 200);
    }

    // The astronaut photo made over by the reference server, its result screen open with the brow
    // line of the best template downloaded.
    void showResult() {
        // Replaces SetUp's bundle with one naming the reference server's addresses; the main
        // bundle points at the new copy from the next line on.
        bundle_ = std::make_unique<BundleWithAddresses>(sourceResources_,
                                                        ReferenceMakeoverServer::shared().makeoverAddresses());
        platform::Bundle::main().setResourcePath(bundle_->path());
        openUploadScreenWith(platform::UIImage::imageWithContentsOfFile(fixture("astronaut.jpg")));
        tapCentreOf(*upload_->nextBtn());
        // Up to sixty seconds each for the upload and makeover to present the result screen and
        // then for the brow line to be downloaded; runUntil returns false on time-out and the
        // assertion ends show.
        ASSERT_TRUE(platform::RunLoop::main().runUntil([this] { return resultScreen() != nullptr; }, 60.0));
        settle();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([this] { return resultScreen()->readyBrowLineFlag(); }, 60.0));
        settle();
    }

    void showColourPanel() {
        showResult();
        // Each of the three panel cases opens the result first, then taps the button that shows
        // its panel.
        tapCentreOf(*resultScreen()->AdjustBrowBtn());
    }

    void showSizePanel() {
        showResult();
        tapCentreOf(*resultScreen()->BrowThickness());
    }

    void showBrowLine() {
        showResult();
        tapCentreOf(*resultScreen()->browLineBtn());
    }

    void expectResultShowsTheImageStripScoreAndButtons(const Frame& drawn) {
        const auto result = resultScreen();
        ASSERT_NE(result, nullptr);
        // The very same image object the delegate holds as the makeover, not just an equal-looking
        // one.
        ASSERT_EQ(result->imageView()->image(), delegate->makeUpImage());
        EXPECT_LT(distanceFromItsFilledImage(drawn, *result->imageView()), kSameImage);
        // The best template's row, selected, in its rose frame.
        auto& strip = *result->table();
        // The selected row's rectangle in the strip's coordinates, converted into the window.
        const Rect bestRow = strip.convertRectToView(
            strip.rectForRowAtIndexPath(*strip.indexPathForSelectedRow()), nullptr);
        EXPECT_GT(drawn.countIn(bestRow, isRose), 400);
        const auto score = result->BrowScore();
        // currentTitle() is dereferenced as present; its text is two bytes long.
        EXPECT_EQ(score->currentTitle()->size(), 2u);
        EXPECT_GT(drawn.countIn(middleOfLine(*score->titleLabel()), isLight), 60);
        for (const auto& button : {result->ReTakePhotoBtn(), result->BrowThickness(), result->AdjustBrowBtn(),
                                   result->SaveAndShare(), result->compareImg(), result->browNowBtn()}) {
            const Rect frame = frameInWindow(*button);
            // Twelve points in from the button's left at mid height is taken as its fill.
            const Rgba fill = drawn.at({frame.minX() + 12, frame.midY()});
            EXPECT_GT(drawn.countDifferentIn(middleOfLine(*button->titleLabel()), fill, 60), 60)
                << button->currentTitle().value_or("");
        }
    }

    void expectColourPanelShowsSwatchesAndSlider(const Frame& drawn) {
        const auto result = resultScreen();
        // The strip is hidden while a panel shows.
        ASSERT_TRUE(result->table()->isHidden());
        for (const auto& swatch : {result->AdjustBlackBtn(), result->AdjustBrownBtn()}) {
            const Rect frame = frameInWindow(*swatch);
            // Ten points left of each swatch's centre must be dark, green below 110.
            EXPECT_LT(drawn.at({frame.midX() - 10, frame.midY()}).green, 110) << "a dark swatch";
        }
        const auto& slider = *result->AdjustSliderBtn();
        // The thumb's rectangle is in the slider's coordinates, so it is converted before
        // counting.
        const Rect thumb = slider.convertRectToView(slider.thumbRect(), nullptr);
        EXPECT_GT(drawn.countIn(thumb, isLight), 200);
        expectPanelButtonsDrawn(drawn);
    }

    void expectSizePanelShowsTheThreeSizes(const Frame& drawn) {
        const auto result = resultScreen();
        ASSERT_TRUE(result->table()->isHidden());
        for (const auto& size : {result->btn_S(), result->btn_M(), result->btn_X()}) {
            const Rect frame = frameInWindow(*size);
            const Rgba fill = drawn.at({frame.minX() + 8, frame.midY()});
            // A looser tolerance of 80 and only 30 pixels for these short titles.
            EXPECT_GT(drawn.countDifferentIn(middleOfLine(*size->titleLabel()), fill, 80), 30)
                << size->currentTitle().value_or("");
        }
        // The chosen size, "M", in its rose frame.
        EXPECT_GT(drawn.countIn(frameInWindow(*result->btn_M()), isRose), 200);
        expectPanelButtonsDrawn(drawn);
    }

    void expectBrowLineShowsTheBrowLineImage(const Frame& drawn) {
        const auto result = resultScreen();
        const auto& lines = *delegate->allBrowLineImg();
        // The dictionary's templateID names which downloaded brow-line image the result screen
        // shows.
        const std::string templateId = *delegate->adjustKeyDic()->get("templateID").text();
        ASSERT_TRUE(lines.contains(templateId));
        // The brow line button swaps the result image for this line image.
        ASSERT_EQ(result->imageView()->image(), lines.at(templateId));
        EXPECT_LT(distanceFromItsFilledImage(drawn, *result->imageView()), kSameImage);
    }

    // The settings screen as the start page shows it, in a stack of its own over the home screen;
    // the row of the given place touched.
    void openSettingsRow(platform::IndexPath row) {
        const auto settingsScreen = std::make_shared<SetUpViewController>();
        settingsScreen->setTitle("设置");
        // Presented animated over the home stack; settle ends the transition before the row is
        // tapped.
        settingsStack_ = platform::UINavigationController::initWithRootViewController(settingsScreen);
        home()->presentViewController(settingsStack_, true);
        settle();
        // The tapped row's screen is pushed onto settingsStack_, where the expect methods look for
        // it.
        tapCentreOf(*settingsScreen->setUpTableView()->cellForRowAtIndexPath(row));
    }

    // The store check found a newer version at launch.
    void showVersionInfoWithUpdate() {
        // Set before the row is opened so the version screen shows its update button; nothing here
        // taps it, so the address is only stored.
        delegate->setFindNewVersionFlag(true);
        delegate->setAppDownloadAddress("http://127.0.0.1:8765/store/app");
        openSettingsRow({2, 1});
    }

    void expectVersionAndUpdateButton(const Frame& drawn) {
        const auto screen = std::dynamic_pointer_cast<VersionInfoViewController>(settingsStack_->topViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->versionLabel()->text(), "版本号：1.0.0");
        EXPECT_GT(drawn.countDifferentIn(middleOfLine(*screen->versionLabel()), kWhite, 60), 100);
        const auto button = screen->versionUpdateButton();
        ASSERT_FALSE(button->isHidden());
        const Rect frame = frameInWindow(*button);
        // width × height × 2 is half the frame's pixel area at scale 2: a 200 × 44 point button
        // needs over 17,600 of its 35,200 pixels.
        EXPECT_GT(drawn.countIn(frame, isRose), static_cast<int>(frame.size.width * frame.size.height * 2));
        EXPECT_GT(drawn.countIn(middleOfLine(*button->titleLabel()), isLight), 100);
    }

    // A camera that sees the astronaut portrait and no code: the reader goes on reading.
    void showQRScanReading() {
        // The camera keeps showing the portrait, which holds no code, so the reader never stops by
        // itself.
        platform::AVCaptureDevice::usePictureCameras({{fixture("astronaut.png")}});
        openSettingsRow({2, 2});
        const auto screen = std::dynamic_pointer_cast<QRScanViewController>(settingsStack_->topViewController());
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->videoPreviewLayer(), nullptr);
        // At least two pictures shown means the preview is running; stopping the session then
        // keeps the picture from changing before it is drawn.
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->videoPreviewLayer()->picturesShown() >= 2; }));
        screen->captureSession()->stopRunning();
        settle();
    }

    void expectCameraPictureBoxAndLine(const Frame& drawn) {
        const auto screen = std::dynamic_pointer_cast<QRScanViewController>(settingsStack_->topViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_LT(distanceFromItsFilledImage(drawn, *screen->videoPreviewLayer()), kSameImage);
        const Rect box = frameInWindow(*screen->boxView());
        // A strip 2 points wide down the box's left edge, 10 points trimmed from each end to skip
        // the corners.
        const Rect leftEdge(box.minX(), box.minY() + 10, 2, box.size.height - 20);
        // The strip is 4 pixels wide and twice its point height in rows; the count needs over 3
        // green pixels per row.
        EXPECT_GT(drawn.countIn(leftEdge, [](const Rgba& pixel) { return pixel.green > 200 && pixel.red < 60; }),
                  static_cast<int>(leftEdge.size.height * kScale * 3));
        // The line is drawn where its 0.1 s step has taken it so far: up to one step above its frame.
        const Rect line = frameInWindow(*screen->scanLayer());
        // From 6 points above the line's frame to 1 point into it, 4 points in from each side; at
        // least one pixel row's worth of line colour must lie there.
        EXPECT_GT(drawn.countIn(Rect(line.minX() + 4, line.minY() - 6, line.size.width - 8, 7), [](const Rgba& pixel) {
            return std::abs(pixel.red - 153) < 20 && std::abs(pixel.green - 102) < 20 && std::abs(pixel.blue - 51) < 20;
        }),
                  static_cast<int>((line.size.width - 8) * kScale));
    }

    // A camera that sees a QR code; the reader opened from the settings and left until it has read it.
    void showQRScanDecoded() {
        // A 300-pixel code placed into a 1280 × 720 scene and written to the output folder for the
        // picture camera to show.
        const cv::Mat code = testsupport::qrCodePicture(kScannedText, 300);
        const std::string camera = output_.file("qr-camera.png");
        cv::imwrite(camera, testsupport::sceneWithCode(code, {1280, 720}, {640, 300}));
        platform::AVCaptureDevice::usePictureCameras({{camera}});
        openSettingsRow({2, 2});
        const auto screen = std::dynamic_pointer_cast<QRScanViewController>(settingsStack_->topViewController());
        ASSERT_NE(screen, nullptr);
        // The screen drops its capture session once it has read the code; the default time-out of
        // runUntil applies.
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->captureSession() == nullptr; }));
        settle();
    }

    void expectDecodedTextUnderTheBox(const Frame& drawn) {
        const auto screen = std::dynamic_pointer_cast<QRScanViewController>(settingsStack_->topViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->lblStatus()->text(), kScannedText);
        const Rect text = frameInWindow(*screen->lblStatus());
        // Over 300 pixels in the label's frame must differ from white for the decoded text to
        // count as drawn.
        EXPECT_GT(drawn.countDifferentIn(text, kWhite, 60), 300);
        const Rect box = frameInWindow(*screen->boxView());
        const Rect leftEdge(box.minX(), box.minY() + 10, 2, box.size.height - 20);
        EXPECT_GT(drawn.countIn(leftEdge, [](const Rgba& pixel) { return pixel.green > 200 && pixel.red < 60; }),
                  static_cast<int>(leftEdge.size.height * kScale * 3));
    }

protected:
    void SetUp() override {
        AppTest::SetUp();
        // Fresh defaults first, so nothing from a previous case changes what the launched app
        // shows.
        platform::UserDefaults::resetStandardForTesting();
        platform::installLitehtmlWebViewEngine();
        // The demo bundle is served under /content whether or not this case uses it.
        demoContent_.server().set_mount_point("/content", VELORIN_DEMO_BUNDLE);
        demoContent_.start();
        // An address for the configured services that no case here wants reached.
        const std::string nowhere = "http://127.0.0.1:9/unused";
        bundle_ = std::make_unique<BundleWithAddresses>(
            sourceResources_,
            std::map<std::string, std::string>{
                {"upLoadImageURL", server_.uploadAddress()},
                {"httpUpdateURL", GetParam().servesDemoBundle ? demoContent_.url("/content") : nowhere},
                {"applyNewUser", nowhere},
                {"loginSystem", nowhere},
                {"logSendURL", nowhere}});
        platform::Bundle::main().setResourcePath(bundle_->path());
        // Loads the copied configuration the way the app does, and checks the upload address took
        // before launching, so a bad copy fails here instead of somewhere deep in a screen.
        const std::optional<ParameterTable> parameters = loadParameterPlist::loadParameter();
        ASSERT_TRUE(parameters.has_value());
        ASSERT_EQ(addressNamed(*parameters, "upLoadImageURL"), server_.uploadAddress());
        launch();
        settle();
    }

    void TearDown() override {
        // This test's server holds the upload screen's photo to the end; leaving the screen as the
        // retake button does cancels it, so its failure never reaches the next test's window.
        if (upload_) {
            // Cancels the held upload so its failure arrives while this case's window is still up.
            upload_->reTakePhotoPressed();
        }
        platform::AVCaptureDevice::usePictureCameras({});
        // Waits for background work so nothing finishes into the next case's window; the window's
        // root is cleared only after that.
        platform::DispatchQueue::global().waitUntilIdle();
        delegate->window()->setRootViewController(nullptr);
        AppTest::TearDown();
        // Removes the web engine installed in SetUp, after the app's own tear-down, which may
        // still use it.
        platform::UIWebView::installEngineFactory({});
        platform::UIApplication::sharedApplication().setStatusBarHidden(false);
        // Back to the path captured when the fixture was made, which every case's bundle copy is
        // made from.
        platform::Bundle::main().setResourcePath(sourceResources_);
        platform::UserDefaults::resetStandardForTesting();
    }

    // Runs what is due, then lets every transition and fade end.
    void settle() {
        // Runs what is due, advances the run loop's clock by one second, then runs what that
        // advance made due.
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().advance(1.0);
        platform::RunLoop::main().runUntilIdle();
    }

    void tapCentreOf(const platform::UIView& view) {
        const Rect frame = frameInWindow(view);
        // A tap at the view's centre in window points, then settle lets whatever the tap starts
        // finish.
        delegate->window()->tap({frame.midX(), frame.midY()});
        settle();
    }


    std::shared_ptr<platform::UINavigationController> home() const { return delegate->navController(); }
    std::shared_ptr<WebViewController> homeScreen() const { return delegate->webViewController(); }

    // As the camera screen leaves it: the photo in the session, the upload screen pushed onto the
    // makeover stack that the home screen presents.
    void openUploadScreenWith(platform::UIImagePtr photo) {
        // The upload screen is given a fixed device identity and the photo as the camera would
        // leave them.
        delegate->setDeviceInfo(platform::makeSharedMap({{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}}));
        delegate->setGetImage(std::move(photo));
        const auto makeover = platform::UINavigationController::initWithRootViewController(
            std::make_shared<platform::UIViewController>());
        home()->presentViewController(makeover, false);
        upload_ = std::make_shared<CourseViewController>();
        // The upload screen is pushed with animation onto a stack whose root is a blank controller
        // presented without animation; upload_ is kept for the expect methods and for TearDown.
        makeover->pushViewController(upload_, true);
        settle();
    }

    std::shared_ptr<ClickImage> photoView() const {
        for (const auto& subview : upload_->view()->subviews()) {
            // The first ClickImage among the upload screen's direct subviews is taken as the
            // photo.
            if (auto photo = std::dynamic_pointer_cast<ClickImage>(subview)) {
                return photo;
            }
        }
        return nullptr;
    }

    // The picture of advice above the photo.
    std::shared_ptr<platform::UIImageView> tipView() const {
        for (const auto& subview : upload_->view()->subviews()) {
            auto view = std::dynamic_pointer_cast<platform::UIImageView>(subview);
            // The first plain image view, not the photo, whose bottom is above y = 300 in window
            // points.
            if (view && !std::dynamic_pointer_cast<ClickImage>(view) && frameInWindow(*view).maxY() < 300) {
                return view;
            }
        }
        return nullptr;
    }

    std::shared_ptr<ResultViewController> resultScreen() const {
        // Null when no upload screen is open, nothing is presented over it, or the top of that
        // stack is not a result screen.
        const auto stack =
            upload_ ? std::dynamic_pointer_cast<platform::UINavigationController>(upload_->presentedViewController())
                    : nullptr;
        return stack ? std::dynamic_pointer_cast<ResultViewController>(stack->topViewController()) : nullptr;
    }

    void expectPanelButtonsDrawn(const Frame& drawn) {
        const auto result = resultScreen();
        for (const auto& button : {result->AdjustBrowCancle(), result->AdjustBrowCheck()}) {
            const Rect frame = frameInWindow(*button);
            // Fourteen points in from the left at mid height is taken as the button's fill.
            const Rgba fill = drawn.at({frame.minX() + 14, frame.midY()});
            EXPECT_GT(drawn.countDifferentIn(middleOfLine(*button->titleLabel()), fill, 60), 60)
                << button->currentTitle().value_or("");
        }
    }

    std::shared_ptr<CourseViewController> upload_;
    // Set only by the community cases; other cases leave it null.
    std::shared_ptr<platform::UINavigationController> feedStack_;
    // Set by openSettingsRow; the settings cases read its top view controller.
    std::shared_ptr<platform::UINavigationController> settingsStack_;
    std::unique_ptr<BundleWithAddresses> bundle_;
    // Captured when the fixture is made, before SetUp switches the bundle path, so TearDown can
    // restore it.
    const std::string sourceResources_ = platform::Bundle::main().resourcePath();
    // Where drawAndKeepScreenshot writes the frame, and where the QR case writes its camera
    // picture.
    testsupport::TempDir output_;

private:
    // Constructed with the fixture and destroyed after TearDown, which releases any upload still
    // held.
    HeldUploadServer server_;
    testsupport::LoopbackServer demoContent_;
};

TEST_P(Screenshots, ScreenDrawsItsKeyViewsInsideTheirFrames) {
    (this->*GetParam().show)();

    // A fatal assertion inside show returns only from show, so the frame is still drawn and
    // checked with the test already failed.
    const Frame drawn = drawAndKeepScreenshot(*delegate->window(), output_.path(), GetParam().name);
    // 375 × 667 points at scale 2.
    ASSERT_EQ(drawn.pixels().cols, 750);
    ASSERT_EQ(drawn.pixels().rows, 1334);
    (this->*GetParam().expectKeyViewsPainted)(drawn);
}

// Each case's name becomes the test's suffix through the last argument.
INSTANTIATE_TEST_SUITE_P(
    AppScreens, Screenshots,
    ::testing::Values(
        ScreenCase{"Home", &Screenshots::showHome, &Screenshots::expectHomeShowsItsPageWithTheStartLink},
        ScreenCase{"HomeAdvertisement", &Screenshots::showAdvertisement,
                   &Screenshots::expectAdvertisementWithItsCountdown},
        ScreenCase{"HomeTourFirstPage", &Screenshots::showTourFirstPage, &Screenshots::expectTourFirstPage},
        ScreenCase{"HomeTourLastPage", &Screenshots::showTourLastPage,
                   &Screenshots::expectTourLastPageWithItsStartButton},
        ScreenCase{"HomeAfterUpdate", &Screenshots::showHomeAfterUpdate, &Screenshots::expectHomeShowsTheDemoBundle,
                   true},
        ScreenCase{"CommunityFeed", &Screenshots::showCommunityFeed,
                   &Screenshots::expectFeedShowsItsTitleAndSignInButton},
        ScreenCase{"CommunitySignIn", &Screenshots::showCommunitySignIn,
                   &Screenshots::expectSignInShowsIconTextsAndButton},
        ScreenCase{"Upload", &Screenshots::showUploadScreen, &Screenshots::expectUploadScreenShowsThePhotoTipAndButtons},
        ScreenCase{"UploadWaitingOverlay", &Screenshots::showWaitingOverlay,
                   &Screenshots::expectOverlaySpinnerAndTextOnItsDarkBox},
        ScreenCase{"UploadNoFaceAlert", &Screenshots::showNoFaceAlert,
                   &Screenshots::expectAlertShowsItsTitleMessageAndButton},
        ScreenCase{"Result", &Screenshots::showResult, &Screenshots::expectResultShowsTheImageStripScoreAndButtons},
        ScreenCase{"ResultColourPanel", &Screenshots::showColourPanel,
                   &Screenshots::expectColourPanelShowsSwatchesAndSlider},
        ScreenCase{"ResultSizePanel", &Screenshots::showSizePanel, &Screenshots::expectSizePanelShowsTheThreeSizes},
        ScreenCase{"ResultBrowLine", &Screenshots::showBrowLine, &Screenshots::expectBrowLineShowsTheBrowLineImage},
        ScreenCase{"VersionInfoWithUpdate", &Screenshots::showVersionInfoWithUpdate,
                   &Screenshots::expectVersionAndUpdateButton},
        ScreenCase{"QRScanReading", &Screenshots::showQRScanReading, &Screenshots::expectCameraPictureBoxAndLine},
        ScreenCase{"QRScanDecoded", &Screenshots::showQRScanDecoded, &Screenshots::expectDecodedTextUnderTheBox}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin::testing

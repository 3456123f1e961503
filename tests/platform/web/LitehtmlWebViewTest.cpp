/*
 * Drives a UIWebView backed by the litehtml engine inside a window, using a manual clock and the
 * main run loop, and checks what its delegate hears and what the page reports through script. Each
 * fixture test loads HTML and runs the loop until idle so the queued load steps happen. It then
 * taps, pans, scrolls, goes back or evaluates script, and the log's strings record the order of
 * delegate callbacks. Parameterised suites cover loads that fail with their error codes and odd
 * pages that must still finish and draw. A last test checks that the installed factory gives a new
 * web view this engine.
 */
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WebTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UIWebView.h"
#include "platform/ui/UIWindow.h"
#include "platform/web/LitehtmlWebViewEngine.h"
#include "platform/web/WebViewPage.h"

namespace platform {
namespace {

using webtest::centreOf;
using webtest::shippedBundlePath;
using webtest::shippedHomeAddress;

// Refuses app commands, as the home screen does, and logs every call.
class NavigationLog : public UIWebViewDelegate {
public:
    // Records the address, with " link" added for clicked links, before answering. Refusing
    // command: addresses is what stops a tapped start link from loading anything.
    bool shouldStartLoadWithRequest(UIWebView&, const std::string& url, UIWebViewNavigationType type) override {
        calls.push_back("should " + url + (type == UIWebViewNavigationType::LinkClicked ? " link" : ""));
        return !url.starts_with("command:");
    }
    void webViewDidStartLoad(UIWebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override { calls.push_back("finish"); }
    void didFailLoadWithError(UIWebView&, int errorCode) override { calls.push_back("fail " + std::to_string(errorCode)); }

    // Every delegate callback in order; each test compares the whole list with what it expects.
    std::vector<std::string> calls;
};

class LitehtmlWebView : public testing::Test {
protected:
    // The clock is installed before anything is queued. The web view sits in the key, visible
    // window so that window taps and pans reach it. The delegate is set before any load so that
    // the first "should" call is logged.
    void SetUp() override {
        installClock(clock);
        window->makeKeyAndVisible();
        window->addSubview(webView);
        webView->setDelegate(log);
    }
    // Resetting the main run loop drops work left queued by this test so that none of it runs in
    // the next test; the clock is uninstalled last.
    void TearDown() override {
        RunLoop::main().reset();
        installClock(nullptr);
    }

    // Load callbacks come from work queued on the main run loop, so tests call this after a load
    // and before checking the log.
    void settle() { RunLoop::main().runUntilIdle(); }

    // Clears the log once the home page has finished, so a test's expectations list only what
    // happens afterwards.
    void loadHomePage() {
        webView->loadHTMLString(webtest::textOfFile(shippedBundlePath() + "/index.html"), shippedHomeAddress());
        settle();
        log->calls.clear();
    }

    // Scrolls the page so that the element shows, as a user would, and taps its centre.
    void tapElement(const std::string& selector) {
        // The page must be laid out at the view's size before its boxes and the scroll view's
        // content size are read.
        ASSERT_TRUE(fitWebPageToView(*webView));
        const Point centre = centreOf(engine->page()->boxesOf(selector).at(0));
        const auto scrollView = webView->scrollView();
        // lowest is the largest offset that still fills the view. Example: content 1000 tall in a
        // 667-point view gives 333; an element centred at y 800 wants offset 500, is clamped to
        // 333, and is tapped at window y 467.
        const double lowest = scrollView->contentSize().height - scrollView->bounds().size.height;
        scrollView->setContentOffset({0, std::clamp(centre.y - 300, 0.0, lowest)});
        // The window point is the page point less the scroll offset, because the page is drawn
        // shifted up by that amount.
        window->tap({centre.x, centre.y - scrollView->contentOffset().y});
    }

    std::string evaluate(const std::string& script) { return webView->stringByEvaluatingJavaScriptFromString(script); }

    // Each test gets fresh objects. The web view holds the same engine that the tests inspect
    // through engine->page().
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    std::shared_ptr<LitehtmlWebViewEngine> engine = std::make_shared<LitehtmlWebViewEngine>();
    std::shared_ptr<UIWebView> webView = std::make_shared<UIWebView>(Rect(0, 0, 375, 667), engine);
    std::shared_ptr<NavigationLog> log = std::make_shared<NavigationLog>();
};

TEST_F(LitehtmlWebView, LoadsTheShippedHomePageAndAnswersItsTitleAndAddress) {
    webView->loadHTMLString(webtest::textOfFile(shippedBundlePath() + "/index.html"), shippedHomeAddress());
    EXPECT_TRUE(webView->isLoading());
    settle();

    // isLoading is already true before the loop runs, but the delegate is asked, told of the start
    // and told of the finish only once the loop runs.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should " + shippedHomeAddress(), "start", "finish"}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(evaluate("document.title"), "眉妆试戴");
    EXPECT_EQ(evaluate("document.location.href"), shippedHomeAddress());
    EXPECT_EQ(evaluate("document.body.innerHTML"), "");
}

TEST_F(LitehtmlWebView, TouchingTheStartLinkAsksForTheCommandAndLoadsNothingWhenRefused) {
    loadHomePage();
    tapElement("#start");
    settle();

    // Only the "should" call appears. Because the delegate refused, no start or finish follows and
    // the page stays as it was.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should command:startMakeUp link"}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(evaluate("document.location.href"), shippedHomeAddress());
    EXPECT_EQ(evaluate("document.title"), "眉妆试戴");
}

TEST_F(LitehtmlWebView, FollowsAContentLinkAndGoesBack) {
    loadHomePage();
    const std::string stylesPage = fileAddressOfPath(shippedBundlePath() + "/pages/styles.html");
    tapElement("#styles-link");
    settle();

    // The log marks a tapped link with " link". The new page's style sheet is read relative to
    // that page's own address.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should " + stylesPage + " link", "start", "finish"}));
    EXPECT_EQ(evaluate("document.title"), "眉形大全");
    EXPECT_EQ(evaluate("document.location.href"), stylesPage);
    const auto& loaded = engine->page()->resources().loaded;
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), fileAddressOfPath(shippedBundlePath() + "/style.css")),
              loaded.end());
    ASSERT_TRUE(webView->canGoBack());

    log->calls.clear();
    webView->goBack();
    settle();
    // Going back loads the home page through the delegate like any other load, without " link",
    // and leaves nothing further to go back to.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should " + shippedHomeAddress(), "start", "finish"}));
    EXPECT_EQ(evaluate("document.title"), "眉妆试戴");
    EXPECT_FALSE(webView->canGoBack());
    // The home page is back: its start link is where it was.
    log->calls.clear();
    tapElement("#start");
    // No settle here: the delegate is asked during the tap itself.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should command:startMakeUp link"}));
}

TEST_F(LitehtmlWebView, ProductLinkKeepsTheDeviceIdInTheLocation) {
    loadHomePage();
    tapElement("#product-link");
    settle();
    EXPECT_EQ(log->calls.back(), "finish");
    EXPECT_EQ(evaluate("document.location.href"),
              fileAddressOfPath(shippedBundlePath() + "/pages/product.html") + "?product_device_id=iPhone");
    EXPECT_EQ(evaluate("document.title"), "iPhone 版眉笔套装");
}

TEST_F(LitehtmlWebView, ALoadReplacedBeforeItEndsIsCancelledAndReportsNothingMore) {
    webView->loadHTMLString("<title>first</title>", "file:///bundle/first.html");
    webView->loadHTMLString("<title>second</title>", "file:///bundle/second.html");
    settle();
    // Both loads are asked for. The first reports a failure with code -999 and never starts, then
    // the second starts and finishes.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should file:///bundle/first.html",
                                                    "should file:///bundle/second.html", "fail -999", "start",
                                                    "finish"}));
    EXPECT_EQ(evaluate("document.title"), "second");
}

// One failing load: a name for the test and for printing, the address to load, and the error code
// the delegate must receive.
struct FailureCase {
    const char* name;
    std::string address;
    int errorCode;
};

// Prints a case by its name so that failure messages say which case failed.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.name;
}

class LitehtmlWebViewFailure : public LitehtmlWebView, public testing::WithParamInterface<FailureCase> {};

// After a failed load the home page stays shown, so its start link still answers a tap.
TEST_P(LitehtmlWebViewFailure, IsReportedWithItsErrorCodeAndKeepsThePageShown) {
    loadHomePage();
    webView->loadRequest(GetParam().address);
    settle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should " + GetParam().address, "start",
                                                    "fail " + std::to_string(GetParam().errorCode)}));
    EXPECT_FALSE(webView->isLoading());
    log->calls.clear();
    tapElement("#start");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should command:startMakeUp link"}));
}

// The last argument names each instantiated test after its case. The cases are a missing file, a
// folder, an address climbing out of the bundle, a web address and a reference with no scheme.
INSTANTIATE_TEST_SUITE_P(
    Loads, LitehtmlWebViewFailure,
    testing::Values(
        FailureCase{"MissingFile", fileAddressOfPath(shippedBundlePath() + "/pages/missing.html"),
                    kWebErrorFileDoesNotExist},
        FailureCase{"FolderInsteadOfPage", fileAddressOfPath(shippedBundlePath() + "/images"),
                    kWebErrorFileDoesNotExist},
        FailureCase{"OutsideTheBundle", fileAddressOfPath(shippedBundlePath() + "/../Info.plist"),
                    kWebErrorNoPermissionsToReadFile},
        FailureCase{"WebAddress", "http://shop.example/item", kWebErrorUnsupportedURL},
        FailureCase{"NoAddress", "index.html", kWebErrorBadURL}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct OddPageCase {
    const char* name;
    std::string html;
};

std::ostream& operator<<(std::ostream& out, const OddPageCase& c) {
    return out << c.name;
}

std::string hugePage() {
    std::string html = "<html><head><title>huge</title></head><body>";
    const std::string paragraph =
        "<p>拍一张正脸照片，几秒钟就能在自己脸上试戴几十种眉形和眉色。Try every shape before you draw one.</p>\n";
    // Paragraphs are added until the page passes 5 × 1024 × 1024 = 5,242,880 bytes.
    while (html.size() < 5 * 1024 * 1024) {
        html += paragraph;
    }
    return html + "</body></html>";
}

std::string malformedPage() {
    // Mismatched tags, stray brackets and entities, an unterminated attribute, a path climbing out
    // and extreme style values, followed by every byte value and 3000 unclosed triples of inline
    // tags.
    std::string html = "<title>odd</title><table><tr><td><div></span></table></b><p><<<>>>&&&;&#xFFFFFF;<a href=";
    html += "<img src='../../../../etc/passwd'><style>body{margin:-99999999999px;width:1e309px}</style>";
    // Pushes every value from 0 to 255 as a char, including the zero byte and bytes that are not
    // valid UTF-8.
    for (int i = 0; i < 256; ++i) {
        html.push_back(static_cast<char>(i));
    }
    for (int i = 0; i < 3000; ++i) {
        html += "<span><b><i>";
    }
    return html;
}

class LitehtmlWebViewOddPage : public LitehtmlWebView, public testing::WithParamInterface<OddPageCase> {};

TEST_P(LitehtmlWebViewOddPage, StillFinishes) {
    webView->loadHTMLString(GetParam().html, "file:///bundle/index.html");
    settle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should file:///bundle/index.html", "start", "finish"}));
    webtest::Canvas canvas(375, 667);
    drawWebViewPage(*webView, canvas.cairo(), 1);
    // Even the empty page gives a content height of at least the view's 667.
    EXPECT_GE(webView->scrollView()->contentSize().height, 667);
}

INSTANTIATE_TEST_SUITE_P(Pages, LitehtmlWebViewOddPage,
                         testing::Values(OddPageCase{"Huge", hugePage()}, OddPageCase{"Malformed", malformedPage()},
                                         OddPageCase{"Empty", ""}),
                         [](const testing::TestParamInfo<OddPageCase>& info) { return std::string(info.param.name); });

// Forty command links stacked 100 points apart, coloured by their number.
std::string longPage() {
    // With margin 0, link i spans y 100·i to 100·i + 100.
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < 40; ++i) {
        html += "<a href='command:link-" + std::to_string(i) + "' style='display:block;height:100px;background:#" +
                (i % 2 == 0 ? std::string("ff0000") : std::string("0000ff")) + "'>" + std::to_string(i) + "</a>";
    }
    return html + "</body>";
}

TEST_F(LitehtmlWebView, ScrollingALongPageMovesWhatATouchHitsAndWhatIsDrawn) {
    webView->loadHTMLString(longPage(), "file:///bundle/long.html");
    settle();
    ASSERT_TRUE(fitWebPageToView(*webView));
    // 40 links × 100 points make the 4000-point height.
    EXPECT_EQ(webView->scrollView()->contentSize(), Size(375, 4000));
    log->calls.clear();

    window->tap({187, 50});
    // Panning from y 600 to y 100 scrolls 500 points, so the same window point y 50 then hits page
    // y 550, inside link 5 (500 to 600).
    window->pan({187, 600}, {187, 100});
    window->tap({187, 50});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should command:link-0 link", "should command:link-5 link"}));
    EXPECT_EQ(webView->scrollView()->contentOffset(), Point(0, 500));

    webView->scrollView()->setContentOffset({0, 150});
    webtest::Canvas canvas(375, 667);
    drawWebViewPage(*webView, canvas.cairo(), 1);
    // At offset 150, window y 20 is page y 170, in link 1, which is odd and so blue; window y 70
    // is page y 220, in link 2, which is red.
    EXPECT_EQ(canvas.colourAt(187, 20), 0x0000FFu);
    EXPECT_EQ(canvas.colourAt(187, 70), 0xFF0000u);
}

TEST(LitehtmlWebViewEngineFactory, GivesNewWebViewsTheLitehtmlEngine) {
    // The factory is cleared right after the view is made, so the view created in between holds
    // the litehtml engine and other tests start without the factory.
    installLitehtmlWebViewEngine();
    const auto webView = std::make_shared<UIWebView>(Rect(0, 0, 320, 480));
    UIWebView::installEngineFactory({});
    EXPECT_NE(std::dynamic_pointer_cast<LitehtmlWebViewEngine>(webView->engine()), nullptr);
}

}  // namespace
}  // namespace platform

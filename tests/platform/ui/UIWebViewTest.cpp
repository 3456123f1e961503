/*
 * Tests UIWebView's loading sequence against a delegate that records each callback as a string, so
 * each test compares the recorded order with an expected list. The first group uses the engine
 * UIWebView builds when given only a frame, and drains the main run loop to let start and finish
 * notices arrive. The second group swaps in a ScriptedEngine whose notices fire only when the test
 * calls them, so frame counting, tap hit-testing and notices for cancelled loads can be checked
 * step by step. A parameterised suite checks BasicWebViewEngine::titleOf on small HTML strings.
 */
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/BasicWebViewEngine.h"
#include "platform/ui/UIWebView.h"

namespace platform {
namespace {

using testing::WindowTest;

// Maps each navigation type to the short word the log uses; every value other than the three named
// cases falls to "form".
const char* nameOf(UIWebViewNavigationType type) {
    switch (type) {
        case UIWebViewNavigationType::LinkClicked:
            return "link";
        case UIWebViewNavigationType::BackForward:
            return "back";
        case UIWebViewNavigationType::Other:
            return "other";
        default:
            return "form";
    }
}

// Refuses app commands ("command:…"), as the home screen does, and logs every call.
class NavigationLog : public UIWebViewDelegate {
public:
    bool shouldStartLoadWithRequest(UIWebView&, const std::string& url, UIWebViewNavigationType type) override {
        calls.push_back("should " + url + " " + nameOf(type));
        return !url.starts_with("command:");
    }
    void webViewDidStartLoad(UIWebView&) override { calls.push_back("start"); }
    // Writes "finish loading" when the view still reports loading as the notice arrives, which
    // lets the frames test see that an inner finish does not end the load.
    void webViewDidFinishLoad(UIWebView& webView) override {
        calls.push_back(webView.isLoading() ? "finish loading" : "finish");
    }
    // The code is logged as a decimal number, so a cancellation shows up as "fail -999" in the
    // expectations below.
    void didFailLoadWithError(UIWebView&, int errorCode) override {
        calls.push_back("fail " + std::to_string(errorCode));
    }

    std::vector<std::string> calls;
};

// An engine that shows one link, over the rectangle (0, 0, 100, 40) of the page, and reports only
// when the test tells it to.
class ScriptedEngine : public WebViewEngine {
public:
    // Keeps every document it is asked to load, and remembers the latest load id and client so
    // that reportStart and reportFinish answer for that load alone.
    void load(const WebDocument& document, std::uint64_t load, std::weak_ptr<WebViewEngineClient> client) override {
        loads.push_back(document);
        current = load;
        this->client = std::move(client);
    }
    void stopLoading() override { ++stops; }
    std::string title() const override { return "scripted"; }
    // Returns the url of the last document loaded, or an empty string before any load.
    std::string url() const override { return loads.empty() ? "" : loads.back().url; }
    // Only points inside the 100 by 40 rectangle at the page's top left hit the link: (50, 20)
    // does, and (200, 300) does not.
    std::optional<std::string> linkAtPoint(Point point) const override {
        if (Rect(0, 0, 100, 40).contains(point)) {
            return link;
        }
        return std::nullopt;
    }
    // Echoes the script after "evaluated ", so a test can tell which scripts reached the engine.
    std::string evaluateScript(std::string_view script) override { return "evaluated " + std::string(script); }

    // Call these only after a load, while the client passed to that load still exists; they report
    // against the id of the most recent load.
    void reportStart() { client.lock()->engineDidStartLoad(current); }
    void reportFinish() { client.lock()->engineDidFinishLoad(current); }

    // The default link is an app command that NavigationLog refuses; a test that wants an allowed
    // link overwrites it before tapping.
    std::string link = "command:startMakeUp";
    std::vector<WebDocument> loads;
    std::uint64_t current = 0;
    std::weak_ptr<WebViewEngineClient> client;
    // Counts stopLoading calls, which shows whether a new load cancelled the one under way.
    int stops = 0;
};

class WebViewTest : public WindowTest {
protected:
    // Putting the view into the window lets window->tap hit-test it, and setting the delegate
    // sends every later callback to log.
    void SetUp() override {
        WindowTest::SetUp();
        window->addSubview(webView);
        webView->setDelegate(log);
    }
    void TearDown() override {
        // Clears whatever the test left queued on the shared main run loop before the window is
        // torn down.
        RunLoop::main().reset();
        WindowTest::TearDown();
    }

    std::shared_ptr<UIWebView> webView = std::make_shared<UIWebView>(Rect(0, 0, 375, 667));
    std::shared_ptr<NavigationLog> log = std::make_shared<NavigationLog>();
};

// The delegate is asked synchronously inside loadHTMLString and the view counts as loading at
// once, but start and finish arrive only when the run loop runs. The title script is then answered
// from the HTML's title element.
TEST_F(WebViewTest, FirstLoadAsksTheDelegateThenStartsAndFinishesOnTheRunLoop) {
    webView->loadHTMLString("<html><head><title>首页</title></head></html>", "file:///bundle/index.html");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should file:///bundle/index.html other"}));
    EXPECT_TRUE(webView->isLoading());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should file:///bundle/index.html other", "start", "finish"}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "首页");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.location.href"), "file:///bundle/index.html");
}

// A refused request must leave no trace: no load, no history entry and an empty location.
TEST_F(WebViewTest, RefusedCommandLoadsNothingAndReportsNothing) {
    webView->loadRequest("command:startMakeUp");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should command:startMakeUp other"}));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.location.href"), "");
}

// An empty base address reaches the delegate as about:blank.
TEST_F(WebViewTest, HtmlWithoutBaseAddressIsAboutBlank) {
    webView->loadHTMLString("<p>hi</p>", "");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should about:blank other"}));
}

// Stopping before the run loop runs turns the pending load into a failure with code -999, which
// arrives instead of start and finish, and isLoading turns false at once.
TEST_F(WebViewTest, StoppingALoadUnderWayFailsItAsCancelled) {
    webView->loadRequest("http://example.com/a");
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoading());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should http://example.com/a other", "fail -999"}));
}

// Once a load has finished, stopLoading has nothing to cancel and the delegate hears nothing.
TEST_F(WebViewTest, StoppingWhenNothingLoadsReportsNothing) {
    webView->loadRequest("http://example.com/a");
    RunLoop::main().runUntilIdle();
    log->calls.clear();
    webView->stopLoading();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log->calls.empty());
}

// The refused command leaves load a running, as isLoading shows. Only b, once allowed, cancels a,
// so the log has one "fail -999" followed by b's start and finish, and the page ends at b.
TEST_F(WebViewTest, AllowedNavigationCancelsTheLoadUnderWayButARefusedOneDoesNot) {
    webView->loadRequest("http://example.com/a");
    webView->loadRequest("command:startMakeUp");
    EXPECT_TRUE(webView->isLoading());
    webView->loadRequest("http://example.com/b");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"should http://example.com/a other", "should command:startMakeUp other",
                                        "should http://example.com/b other", "fail -999", "start", "finish"}));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.location.href"), "http://example.com/b");
}

// Going back asks the delegate about the previous url with type BackForward, logged as "back".
// Afterwards the history has a forward entry but no back entry.
TEST_F(WebViewTest, GoingBackAsksTheDelegateAndShowsThePreviousPage) {
    webView->loadHTMLString("<title>Home</title>", "file:///bundle/index.html");
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(webView->canGoBack());
    webView->loadRequest("http://example.com/shop");
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(webView->canGoBack());
    log->calls.clear();
    webView->goBack();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should file:///bundle/index.html back", "start", "finish"}));
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("document.title"), "Home");
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_TRUE(webView->canGoForward());
}

// The run loop does not run between calls, so the test expects history to change as each request
// is made: a, b, back to a, then c drops the forward entry b and leaves only a behind c.
TEST_F(WebViewTest, NewPageAfterGoingBackDropsTheForwardPages) {
    webView->loadRequest("http://example.com/a");
    webView->loadRequest("http://example.com/b");
    webView->goBack();
    webView->loadRequest("http://example.com/c");
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(webView->canGoForward());
    EXPECT_TRUE(webView->canGoBack());
}

class ScriptedWebViewTest : public WebViewTest {
protected:
    // The base SetUp has already placed a view with the built-in engine. This replaces the member
    // with one built on the scripted engine, adds it to the window and points its delegate at the
    // same log.
    void SetUp() override {
        WebViewTest::SetUp();
        webView = std::make_shared<UIWebView>(Rect(0, 0, 375, 667), engine);
        window->addSubview(webView);
        webView->setDelegate(log);
    }

    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
};

// A tap inside the link rectangle reaches the delegate as a LinkClicked navigation. Because it is
// refused, the engine sees no second load and no stop.
TEST_F(ScriptedWebViewTest, TappedLinkIsPutToTheDelegateAndARefusedCommandLoadsNothing) {
    webView->loadRequest("file:///bundle/index.html");
    log->calls.clear();
    window->tap({50, 20});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should command:startMakeUp link"}));
    EXPECT_EQ(engine->loads.size(), 1U);
    EXPECT_EQ(engine->stops, 0);
}

// An allowed link is loaded as a document holding the link's url and no HTML.
TEST_F(ScriptedWebViewTest, TappedLinkThatIsAllowedLoads) {
    engine->link = "http://example.com/next";
    window->tap({50, 20});
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should http://example.com/next link"}));
    ASSERT_EQ(engine->loads.size(), 1U);
    EXPECT_EQ(engine->loads[0], (WebDocument{"http://example.com/next", std::nullopt}));
}

// A tap outside the link rectangle finds no link and reaches no delegate method.
TEST_F(ScriptedWebViewTest, TapOutsideEveryLinkAsksNothing) {
    window->tap({200, 300});
    EXPECT_TRUE(log->calls.empty());
}

// Two starts and two finishes stand for two frames. The view stays loading until the finishes
// match the starts, so the first finish logs "finish loading" and the second logs "finish".
TEST_F(ScriptedWebViewTest, LoadingLastsUntilTheLastFrameFinishes) {
    webView->loadRequest("http://example.com/frames");
    engine->reportStart();
    engine->reportStart();
    engine->reportFinish();
    EXPECT_TRUE(webView->isLoading());
    engine->reportFinish();
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(log->calls, (std::vector<std::string>{"should http://example.com/frames other", "start", "start",
                                                    "finish loading", "finish"}));
}

// Starting b stops a, so stops becomes 1. Later notices carrying a's id are dropped, leaving only
// the two "should" entries in the log.
TEST_F(ScriptedWebViewTest, NoticesOfACancelledLoadAreIgnored) {
    webView->loadRequest("http://example.com/a");
    const auto cancelled = engine->current;
    webView->loadRequest("http://example.com/b");
    engine->client.lock()->engineDidStartLoad(cancelled);
    engine->client.lock()->engineDidFinishLoad(cancelled);
    EXPECT_EQ(engine->stops, 1);
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"should http://example.com/a other", "should http://example.com/b other"}));
}

// Navigation requested by the page goes through the delegate like any other, so the refused
// command never reaches the engine as a second load.
TEST_F(ScriptedWebViewTest, PageNavigationGoesThroughTheDelegate) {
    webView->loadRequest("http://example.com/a");
    engine->client.lock()->engineRequestsNavigation("command:startMakeUp", UIWebViewNavigationType::Other);
    EXPECT_EQ(engine->loads.size(), 1U);
    EXPECT_EQ(log->calls.back(), "should command:startMakeUp other");
}

// A request for document.title, even padded with spaces and a trailing semicolon, is expected to
// be answered from the engine's title; any other script goes to evaluateScript.
TEST_F(ScriptedWebViewTest, OtherScriptsGoToTheEngine) {
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(" document.title; "), "scripted");
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("1+1"), "evaluated 1+1");
}

// One titleOf example. PrintTo prints only the name, so failure output stays short.
struct TitleCase {
    const char* name;
    const char* html;
    const char* title;

    friend void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }
};

class PageTitle : public ::testing::TestWithParam<TitleCase> {};

// Cases expect the tag to match case-insensitively even with attributes, whitespace runs to
// collapse to one space and be trimmed, and entities to be decoded. The first title wins,
// "<titles>" is not taken for a title, and unclosed text runs to the end. An unfinished or
// self-closing tag yields an empty string.
TEST_P(PageTitle, IsTheTextOfTheFirstTitleElement) {
    EXPECT_EQ(BasicWebViewEngine::titleOf(GetParam().html), GetParam().title);
}

// The last argument turns each case's name into its test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageTitle,
    ::testing::Values(TitleCase{"plain", "<html><title>Home</title></html>", "Home"},
                      TitleCase{"upperCaseWithAttribute", "<TITLE lang=\"zh\">美妆</TITLE>", "美妆"},
                      TitleCase{"whitespaceCollapsed", "<title>\n  My   shop \t</title>", "My shop"},
                      TitleCase{"entitiesDecoded", "<title>a &amp; b &lt;c&gt;</title>", "a & b <c>"},
                      TitleCase{"firstOfTwo", "<title>one</title><title>two</title>", "one"},
                      TitleCase{"similarTagIgnored", "<titles>x</titles><title>real</title>", "real"},
                      TitleCase{"unterminatedRunsToTheEnd", "<title>abc", "abc"},
                      TitleCase{"noTitle", "<html><body>text</body></html>", ""},
                      TitleCase{"unclosedTag", "<title", ""}, TitleCase{"selfClosing", "<title/>after", ""},
                      TitleCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform

/*
 * Drives the home web screen through the HomeScreenTest helpers: it launches past the tour and
 * advertisement, taps page elements or bar buttons, and then checks the loaded address, title, web
 * load count, bar visibility, alerts and analytics events. A links bundle written into the app's
 * resources supplies command addresses, shop links, a missing page and a three-page chain. Further
 * tests cover reloading on each appearance, the home page taken from a downloaded slot, a fake
 * engine that reports two frames per page, and the platform's will-appear hook.
 */
#include "home/WebViewController.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HomeScreenTestSupport.h"
#include "home/HtmlBundleSlot.h"
#include "makeover/ViewController.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/BasicWebViewEngine.h"
#include "platform/web/WebAddress.h"

namespace velorin {
namespace {

using platform::Value;

// A home page whose links lead to the addresses the screen must treat specially.
constexpr const char* kLinksPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>链接</title></head>
<body>
<p><a id="start" href="command:startMakeUp">开始</a></p>
<p><a id="start-more" href="command:startMakeUp:x">开始（多一段）</a></p>
<p><a id="other" href="command:other">别的命令</a></p>
<p><a id="commands" href="commands:startMakeUp">不是命令</a></p>
<p><a id="iphone" href="shop.html?product_device_id=iPhone">iPhone</a></p>
<p><a id="iphone-more" href="shop.html?product_device_id=iPhone&amp;x=1">iPhone 加参数</a></p>
<p><a id="no-value" href="shop.html?product_device_id">没有值</a></p>
<p><a id="missing" href="missing.html">不存在的页</a></p>
<p><a id="second" href="second.html">第二页</a></p>
</body></html>)";

// Its title "商店" is how the shop tests confirm the shop page loaded.
constexpr const char* kShopPage = R"(<html><head><title>商店</title></head><body><p>商店</p></body></html>)";
constexpr const char* kSecondPage =
    R"(<html><head><title>第二页</title></head><body><p style="margin-top: 240px"><a id="third" href="third.html">第三页</a></p></body></html>)";
constexpr const char* kThirdPage = R"(<html><head><title>第三页</title></head><body><p>第三页</p></body></html>)";

// Fixture adding helpers over HomeScreenTest for the links bundle, bar state, analytics and bar
// button titles.
class HomePage : public hometest::HomeScreenTest {
protected:
    // Builds the file address of a page in the app's html resources, in the same form as
    // currentAddress() returns.
    std::string bundleAddress(const std::string& name) const {
        return platform::fileAddressOfPath(resourceFolder + "/html/" + name);
    }

    // The app's own bundle holds the links page and the pages it leads to.
    void useLinksBundle() {
        // Writes the links page over the bundle's index.html together with the pages it leads to,
        // so launchPastTourAndAd opens the links page.
        useResources([](const std::string& folder) {
            platform::writeFileAtomically(folder + "/html/index.html", std::string(kLinksPage));
            platform::writeFileAtomically(folder + "/html/shop.html", std::string(kShopPage));
            platform::writeFileAtomically(folder + "/html/second.html", std::string(kSecondPage));
            platform::writeFileAtomically(folder + "/html/third.html", std::string(kThirdPage));
        });
    }

    // barsHidden and barsShown are not negations of each other. Each needs the status bar and the
    // navigation bar to agree, so a mixed state fails both.
    bool barsHidden() const {
        return platform::UIApplication::sharedApplication().isStatusBarHidden() && stack()->isNavigationBarHidden();
    }

    bool barsShown() const {
        return !platform::UIApplication::sharedApplication().isStatusBarHidden() && !stack()->isNavigationBarHidden();
    }

    // Keeps only journal entries of type "event", in order. An event without a text name shows as
    // "".
    std::vector<std::string> analyticsEvents() const {
        std::vector<std::string> names;
        for (const Value& entry : analytics.journal().entries()) {
            if (entry["type"] == Value("event")) {
                names.push_back(entry["event"].text() != nullptr ? *entry["event"].text() : "");
            }
        }
        return names;
    }

    static std::string buttonTitle(const std::shared_ptr<platform::UIBarButtonItem>& item) {
        const auto button = item ? std::dynamic_pointer_cast<platform::UIButton>(item->customView()) : nullptr;
        return button ? button->titleForState(platform::UIControlState::Normal).value_or("") : "<none>";
    }
};

TEST_F(HomePage, OpensOnTheAppsOwnHomePageWithBothBarsHidden) {
    launchPastTourAndAd();

    EXPECT_EQ(currentAddress(), bundleAddress("index.html"));
    EXPECT_EQ(home()->title(), "眉妆试戴");
    // The first home page load counts as 1, and each further page followed adds one.
    EXPECT_EQ(home()->webLoadCount(), 1);
    EXPECT_TRUE(barsHidden());
    EXPECT_EQ(home()->webView()->frame(), home()->view()->bounds());
    EXPECT_FALSE(home()->webView()->scrollView()->bounces());
    EXPECT_FALSE(home()->activityView()->isAnimating());
}

TEST_F(HomePage, FollowingALinkShowsTheBarsWithBackAndHomeButtons) {
    launchPastTourAndAd();
    tapElement("#styles-link");

    EXPECT_EQ(currentAddress(), bundleAddress("pages/styles.html"));
    EXPECT_EQ(home()->webLoadCount(), 2);
    EXPECT_TRUE(barsShown());
    EXPECT_EQ(home()->title(), "眉形大全");
    EXPECT_EQ(buttonTitle(home()->navigationItem().leftBarButtonItem()), "返回");
    EXPECT_EQ(buttonTitle(home()->navigationItem().rightBarButtonItem()), "首页");
    // The back button's custom frame is 60 by 44.
    EXPECT_EQ(home()->backItem()->frame().size, platform::Size(60, 44));
}

// The load count goes down on back. From the third page, back returns to the second with count 2.
// From the second, back reloads the home page with count 1 and hides the bars.
TEST_F(HomePage, BackGoesBackFromTheThirdPageAndReloadsTheHomePageFromTheSecond) {
    useLinksBundle();
    launchPastTourAndAd();
    tapElement("#second");
    tapElement("#third");
    ASSERT_EQ(home()->webLoadCount(), 3);

    tapCentreOf(*home()->backItem());
    EXPECT_EQ(currentAddress(), bundleAddress("second.html"));
    EXPECT_EQ(home()->webLoadCount(), 2);
    EXPECT_FALSE(home()->goBackFlag());
    EXPECT_TRUE(barsShown());

    tapCentreOf(*home()->backItem());
    EXPECT_EQ(currentAddress(), bundleAddress("index.html"));
    EXPECT_EQ(home()->webLoadCount(), 1);
    EXPECT_TRUE(barsHidden());
}

TEST_F(HomePage, HomeButtonLoadsTheHomePageFromAnyDepth) {
    useLinksBundle();
    launchPastTourAndAd();
    tapElement("#second");
    tapElement("#third");

    // The home button from depth three returns straight to the home page and resets the count to
    // 1.
    tapCentreOf(*home()->closeItem());
    EXPECT_EQ(currentAddress(), bundleAddress("index.html"));
    EXPECT_EQ(home()->webLoadCount(), 1);
    EXPECT_TRUE(barsHidden());
}

// loads says whether tapping the link starts a web load; opensStartPage says whether a navigation
// controller is presented.
struct CommandCase {
    const char* link;
    bool loads;
    bool opensStartPage;
};

class PageCommand : public HomePage, public ::testing::WithParamInterface<CommandCase> {};

// The log is captured only after launch, so the "webViewDidStartLoad" check sees only the tap's
// load.
TEST_P(PageCommand, CommandAddressesNeverLoadNorMoveTheCount) {
    useLinksBundle();
    launchPastTourAndAd();
    platform::SystemLogCapture log;
    tapElement(GetParam().link);

    EXPECT_EQ(log.contains("webViewDidStartLoad"), GetParam().loads);
    const auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(home()->presentedViewController());
    EXPECT_EQ(presented != nullptr, GetParam().opensStartPage);
    // The presented stack must hold exactly one ViewController.
    if (presented) {
        ASSERT_EQ(presented->viewControllers().size(), 1u);
        EXPECT_NE(std::dynamic_pointer_cast<ViewController>(presented->viewControllers().front()), nullptr);
    }
    // Links that do not load leave the address, the count of 1 and the screen without an alert.
    if (!GetParam().loads) {
        EXPECT_EQ(currentAddress(), bundleAddress("index.html"));
        EXPECT_EQ(home()->webLoadCount(), 1);
        EXPECT_FALSE(platform::visibleAlert(*delegate->window()).has_value());
    }
}

// "command:startMakeUp", with or without an extra part, opens the start page. "command:other" is
// swallowed. "commands:startMakeUp" is not a command address and is loaded like any link.
INSTANTIATE_TEST_SUITE_P(Links, PageCommand,
                         ::testing::Values(CommandCase{"#start", false, true}, CommandCase{"#start-more", false, true},
                                           CommandCase{"#other", false, false}, CommandCase{"#commands", true, false}));

struct ShopCase {
    const char* link;
    bool counted;
};

class ShopVisit : public HomePage, public ::testing::WithParamInterface<ShopCase> {};

// Only the query exactly "product_device_id=iPhone" sends "taobao_url" and then "EnterTaobao". An
// extra parameter or a missing value sends nothing, though the shop page still loads.
TEST_P(ShopVisit, OnlyTheExactIphoneValueSendsBothEvents) {
    useLinksBundle();
    launchPastTourAndAd();
    tapElement(GetParam().link);

    ASSERT_EQ(home()->title(), "商店");
    const std::vector<std::string> expected =
        GetParam().counted ? std::vector<std::string>{"taobao_url", "EnterTaobao"} : std::vector<std::string>{};
    EXPECT_EQ(analyticsEvents(), expected);
}

INSTANTIATE_TEST_SUITE_P(Links, ShopVisit,
                         ::testing::Values(ShopCase{"#iphone", true}, ShopCase{"#iphone-more", false},
                                           ShopCase{"#no-value", false}));

// The shipped bundle's product link matches the same rule and sends both events.
TEST_F(HomePage, ShippedProductLinkIsAShopVisit) {
    launchPastTourAndAd();
    tapElement("#product-link");
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"taobao_url", "EnterTaobao"}));
}

// A failed page load shows a single-button alert and does not add to the count. Tapping the button
// and finishing transitions removes the alert.
TEST_F(HomePage, PageThatFailsToLoadRaisesTheNetworkAlertAndKeepsTheCount) {
    useLinksBundle();
    launchPastTourAndAd();
    tapElement("#missing");

    const auto alert = platform::visibleAlert(*delegate->window());
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "网络连接断开");
    EXPECT_EQ(alert->message, "请检查您的网络！");
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"确认"});
    EXPECT_EQ(home()->webLoadCount(), 1);

    delegate->window()->tap(alert->buttonCentre(0));
    finishTransitions();
    EXPECT_FALSE(platform::visibleAlert(*delegate->window()).has_value());
}

// Calling clickedCloseItem and then tapping the home button starts a second home load over the
// first. The cancelled first load raises no alert.
TEST_F(HomePage, HomeTouchedTwiceCancelsTheFirstLoadWithoutAnAlert) {
    useLinksBundle();
    launchPastTourAndAd();
    tapElement("#second");

    home()->clickedCloseItem();
    tapCentreOf(*home()->closeItem());
    EXPECT_FALSE(platform::visibleAlert(*delegate->window()).has_value());
    EXPECT_EQ(currentAddress(), bundleAddress("index.html"));
    EXPECT_EQ(home()->webLoadCount(), 1);
}

// Appearing again replaces the web view and starts over at the home page with count 1 and hidden
// bars.
TEST_F(HomePage, EveryAppearanceLoadsTheHomePageFromItsStartInANewWebView) {
    launchPastTourAndAd();
    tapElement("#styles-link");
    const auto firstWebView = home()->webView();

    appearAgain();
    EXPECT_NE(home()->webView(), firstWebView);
    EXPECT_EQ(currentAddress(), bundleAddress("index.html"));
    EXPECT_EQ(home()->webLoadCount(), 1);
    EXPECT_TRUE(barsHidden());
}

// With slot File2 active, the home page is read from documents/httpFile2/index.html instead of the
// app bundle.
TEST_F(HomePage, ActiveDownloadSlotGivesTheHomePage) {
    markTourSeen();
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File2);
    const std::string folder = platform::AppFolders::documents() + "/httpFile2";
    ASSERT_TRUE(platform::createDirectories(folder));
    ASSERT_TRUE(platform::writeFileAtomically(folder + "/index.html", std::string(kShopPage)));
    launchHome();

    EXPECT_EQ(currentAddress(), platform::fileAddressOfPath(folder + "/index.html"));
    EXPECT_EQ(home()->title(), "商店");
}

// With slot File1 active but no file there, the page is empty and still counted once, and no alert
// is shown, so a missing home page is not treated as a failed load.
TEST_F(HomePage, MissingHomePageShowsAnEmptyPageAndCountsIt) {
    markTourSeen();
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File1);
    launchHome();

    EXPECT_EQ(home()->title(), "");
    EXPECT_EQ(home()->webLoadCount(), 1);
    EXPECT_FALSE(platform::visibleAlert(*delegate->window()).has_value());
}

// Shows every page as two frames: two starts, then two finishes.
class TwoFrameEngine : public platform::WebViewEngine {
public:
    // Records the address and the title taken from the HTML, then posts to the main run loop two
    // starts followed by two finishes for the same load id. The client is held weakly, so a client
    // that is gone by then is not notified.
    void load(const platform::WebDocument& document, std::uint64_t load,
              std::weak_ptr<platform::WebViewEngineClient> client) override {
        url_ = document.url;
        title_ = platform::BasicWebViewEngine::titleOf(document.html.value_or(""));
        platform::RunLoop::main().post([client, load] {
            if (const auto notified = client.lock()) {
                notified->engineDidStartLoad(load);
                notified->engineDidStartLoad(load);
                notified->engineDidFinishLoad(load);
                notified->engineDidFinishLoad(load);
            }
        });
    }
    void stopLoading() override {}
    std::string title() const override { return title_; }
    std::string url() const override { return url_; }
    std::optional<std::string> linkAtPoint(platform::Point) const override { return std::nullopt; }
    std::string evaluateScript(std::string_view) override { return {}; }

private:
    std::string title_;
    std::string url_;
};

// Two finish notifications log "页面加载完毕" twice, yet the load count and the title line appear only
// once, so each page's load is counted and titled once.
TEST_F(HomePage, PageOfTwoFramesCountsOnceAndSetsItsTitleOnce) {
    platform::UIWebView::installEngineFactory([] { return std::make_shared<TwoFrameEngine>(); });
    platform::SystemLogCapture log;
    launchPastTourAndAd();

    EXPECT_EQ(home()->webLoadCount(), 1);
    EXPECT_EQ(home()->title(), "眉妆试戴");
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "本页的title是:眉妆试戴"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "页面加载完毕"), 2);
}

// The hook records the class name of every controller reaching the will-appear step. The home
// screen never does, while the plain controller pushed and popped over it does once.
TEST_F(HomePage, AppearingNeverReachesThePlatformsWillAppearStep) {
    auto pages = std::make_shared<std::vector<std::string>>();
    ASSERT_TRUE(platform::UIViewController::installWillAppearHook(
        [pages](platform::UIViewController& screen) { pages->push_back(std::string(screen.className())); }));
    launchPastTourAndAd();
    stack()->pushViewController(std::make_shared<platform::UIViewController>(), false);
    stack()->popViewControllerAnimated(false);
    platform::UIViewController::removeWillAppearHook();

    EXPECT_TRUE(home()->isAppearing());
    EXPECT_EQ(std::count(pages->begin(), pages->end(), "WebViewController"), 0);
    EXPECT_EQ(std::count(pages->begin(), pages->end(), "UIViewController"), 1);
}

}  // namespace
}  // namespace velorin

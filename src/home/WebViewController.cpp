/*
 * Hosts the home page in a web view and follows the user's navigation through it. viewWillAppear
 * builds a fresh web view and spinner, then loads the bundle's home page through loadExamplePage,
 * the welcome tour and the advertisement. webLoadCount_ and goBackFlag_ count finished pages past
 * the home page, which decides when the bars show and whether Back steps through history or
 * reloads home. The web-view delegate methods turn "command:" addresses into actions, report shop
 * visits and raise a network alert on failure. Button targets and layout outlets are resolved by
 * name through the two static tables.
 */
#include "home/WebViewController.h"

#include <vector>

#include "app/AppDelegate.h"
#include "home/HtmlBundleSlot.h"
#include "makeover/StartPage.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/web/WebAddress.h"

namespace velorin {

namespace {

// A home page larger than this is no page of ours: it shows as an empty page.
constexpr std::size_t kHomePageByteLimit = 8u << 20;
// Addresses carrying this marker are checked for a shop-visit value in reportShopVisit.
constexpr const char* kProductMarker = "product_device_id";

// Maps the action names used by button targets to member functions. respondsToAction and
// performAction both look up this one table.
const platform::ActionTable<WebViewController>& homeActions() {
    static const platform::ActionTable<WebViewController> actions{
        {"clickedBackItem:", &WebViewController::clickedBackItem},
        {"clickedCloseItem:", &WebViewController::clickedCloseItem},
        {"startBtnPressed:", &WebViewController::startBtnPressed},
        {"hiddenWelcomeAd", &WebViewController::hiddenWelcomeAd}};
    return actions;
}

// A failed read gives empty text, so the web view shows an empty page.
std::string homePageText(const std::string& path) {
    const std::optional<platform::Bytes> bytes = platform::readFile(path, kHomePageByteLimit);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// For example, "command:startMakeUp" gives ["command", "startMakeUp"], "a::b" gives ["a", "",
// "b"], and text with no colon gives a single part.
std::vector<std::string_view> splitAtColons(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) {
            return parts;
        }
        start = colon + 1;
    }
}

// A 60 by 44 button with a gray title, used for both bar items.
std::shared_ptr<platform::UIButton> barButton(const char* title) {
    auto button = std::make_shared<platform::UIButton>(platform::Rect(0, 0, 60, 44));
    button->setTitle(title, platform::UIControlState::Normal);
    button->setTitleColor(platform::UIColor::gray(), platform::UIControlState::Normal);
    button->setShowsTouchWhenHighlighted(true);
    return button;
}

}  // namespace

WebViewController::~WebViewController() {
    // Clearing the request's delegates keeps a late reply from calling into a destroyed screen.
    if (accountRequest_) {
        accountRequest_->clearDelegatesAndCancel();
    }
    if (countDownTimer_) {
        countDownTimer_->invalidate();
    }
}

std::shared_ptr<WebViewController> WebViewController::self() {
    // Requires the screen to be owned by a shared_ptr; every block, timer and delegate that needs
    // a strong link to it goes through here.
    return std::static_pointer_cast<WebViewController>(shared_from_this());
}

platform::OutletBinding WebViewController::bindOutlet(std::string_view name,
                                                      const std::shared_ptr<platform::UIView>& view) {
    // Binds the layout's outlet names to the weak button fields read by skipBtn(), startBtn() and
    // startBtnBack().
    static const platform::OutletTable<WebViewController> outlets{{"skipBtn", &WebViewController::skipBtn_},
                                                                  {"startBtn", &WebViewController::startBtn_},
                                                                  {"startBtnBack", &WebViewController::startBtnBack_}};
    return outlets.bind(*this, name, view);
}

bool WebViewController::respondsToAction(std::string_view selector) const {
    return homeActions().contains(selector);
}

bool WebViewController::performAction(std::string_view selector, platform::NSObject& sender,
                                       const platform::UIEvent* event) {
    return homeActions().perform(*this, selector, sender, event);
}

void WebViewController::viewWillAppear(bool /*animated*/) {
    hiddenStatusBar(true);
    const auto root = view();
    // Each appearance replaces webView_ with a new web view, so its counters start over with
    // loadExamplePage.
    webView_ = std::make_shared<platform::UIWebView>(root->bounds());
    webView_->setBackgroundColor(platform::UIColor::white());
    webView_->scrollView()->setBounces(false);
    webView_->setDelegate(self());
    root->addSubview(webView_);

    auto indicator = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    indicator->setCenter({root->bounds().midX(), root->bounds().midY()});
    indicator->startAnimating();
    activityView_ = indicator;
    root->addSubview(indicator);

    // The home page loads first; the tour and the advertisement are added afterwards, so they sit
    // above it.
    loadExamplePage(*webView_);
    loadWelcomePage();
    loadAdPage();
}

void WebViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    platform::systemLog("webViewDidDisappear");
}

void WebViewController::loadExamplePage(platform::UIWebView& webView) {
    // Resetting both values makes the home page's finished load count as 1.
    webLoadCount_ = 0;
    goBackFlag_ = false;
    // With no home-page path, empty HTML is loaded with an empty base address.
    const std::string path = htmlBundleHomePagePath(currentHtmlBundleSlot()).value_or("");
    webView.loadHTMLString(path.empty() ? std::string() : homePageText(path),
                           path.empty() ? std::string() : platform::fileAddressOfPath(path));
}

void WebViewController::hiddenStatusBar(bool hide) {
    platform::UIApplication::sharedApplication().setStatusBarHidden(hide, platform::UIStatusBarAnimation::Slide);
    const auto stack = navigationController();
    if (!stack) {
        return;
    }
    // The navigation bar is changed only when its state differs, without animation.
    if (hide != stack->isNavigationBarHidden()) {
        stack->setNavigationBarHidden(hide, false);
    }
}

void WebViewController::initNaviBar() {
    const auto back = barButton("返回");
    back->addTarget(weak_from_this(), "clickedBackItem:", platform::UIControlEvents::TouchUpInside);
    const auto home = barButton("首页");
    home->addTarget(weak_from_this(), "clickedCloseItem:", platform::UIControlEvents::TouchUpInside);
    backItem_ = back;
    closeItem_ = home;
    navigationItem().setLeftBarButtonItem(std::make_shared<platform::UIBarButtonItem>(back));
    navigationItem().setRightBarButtonItem(std::make_shared<platform::UIBarButtonItem>(home));
}

void WebViewController::clickedBackItem() {
    // Home finished gives 1, the first followed link gives 2, and the second gives 3. Only from 3
    // does Back step through history, decrementing first so that the matching finish does not
    // count again. At 2 or below it reloads home.
    if (webLoadCount_ > 2 && webView_ && webView_->canGoBack()) {
        webView_->goBack();
        --webLoadCount_;
        goBackFlag_ = true;
        return;
    }
    clickedCloseItem();
}

void WebViewController::clickedCloseItem() {
    // Reloads the home page, which also resets the count and the back flag.
    if (webView_) {
        loadExamplePage(*webView_);
    }
}

void WebViewController::alertLogin(const std::string& message) {
    auto alert = std::make_shared<platform::UIAlertView>("网络连接断开", message, self(), std::nullopt,
                                                         std::vector<std::string>{"确认"});
    alert->setTag(kNetworkAlertTag);
    alert->show();
}

// The network alert has only a confirm button, so its choice is ignored.
void WebViewController::alertViewClickedButtonAtIndex(platform::UIAlertView& /*alertView*/, int /*buttonIndex*/) {}

bool WebViewController::shouldStartLoadWithRequest(platform::UIWebView& /*webView*/, const std::string& url,
                                                   platform::UIWebViewNavigationType /*type*/) {
    const std::vector<std::string_view> parts = splitAtColons(url);
    // Ordinary addresses load. A "command:" address never loads, and a command other than
    // startMakeUp is dropped silently.
    if (parts.size() < 2 || parts[0] != "command") {
        return true;
    }
    if (parts[1] == "startMakeUp") {
        presentViewController(platform::UINavigationController::initWithRootViewController(makeStartPage()), true);
    }
    return false;
}

void WebViewController::webViewDidStartLoad(platform::UIWebView& /*webView*/) {
    platform::systemLog("webViewDidStartLoad");
    if (const auto indicator = activityView()) {
        indicator->startAnimating();
    }
    // Count 0 means the home page is loading, so the bars are hidden. Count 1 means the first page
    // past home, so the navigation bar is built and shown.
    if (webLoadCount_ == 0) {
        hiddenStatusBar(true);
    }
    if (webLoadCount_ == 1) {
        initNaviBar();
        hiddenStatusBar(false);
    }
}

void WebViewController::webViewDidFinishLoad(platform::UIWebView& webView) {
    platform::systemLog("页面加载完毕");
    if (const auto indicator = activityView()) {
        indicator->stopAnimating();
    }
    // While the web view still reports loading, more finishes are pending. Only the last one
    // counts the page and reads its title.
    if (webView_ && webView_->isLoading()) {
        return;
    }
    reportShopVisit(webView.stringByEvaluatingJavaScriptFromString("document.location.href"));
    const std::string title = webView.stringByEvaluatingJavaScriptFromString("document.title");
    platform::systemLog("本页的title是:" + title);
    setTitle(title);
    // A finish caused by Back is not counted, because clickedBackItem already lowered the count.
    // The flag is cleared for the next page.
    if (!goBackFlag_) {
        ++webLoadCount_;
    }
    goBackFlag_ = false;
    platform::systemLog("webLoadCount:" + std::to_string(webLoadCount_));
}

void WebViewController::reportShopVisit(const std::string& href) {
    const std::size_t marker = href.find(kProductMarker);
    if (marker == std::string::npos) {
        platform::systemLog("URL:not found");
        return;
    }
    // The value starts one character after the marker and runs to the end. For example,
    // "product_device_id=iPhone" gives "iPhone", but "product_device_id=iPhone&x=1" gives a value
    // that does not match.
    const std::size_t valueStart = marker + std::string_view(kProductMarker).size() + 1;
    const std::string value = valueStart < href.size() ? href.substr(valueStart) : std::string();
    platform::systemLog("url_id:" + value);
    if (value == "iPhone") {
        const auto session = delegateShareData();
        // The session's analytics client is used when there is a session; otherwise the shared one
        // is used.
        platform::AnalyticsClient& analytics =
            session ? session->clients().analytics : platform::AnalyticsClient::shared();
        analytics.event("taobao_url");
        analytics.event("EnterTaobao");
    }
}

void WebViewController::didFailLoadWithError(platform::UIWebView& /*webView*/, int errorCode) {
    platform::systemLog("error:" + std::to_string(errorCode));
    if (const auto indicator = activityView()) {
        indicator->stopAnimating();
    }
    // A cancelled load raises no alert; any other error code shows the network alert.
    if (errorCode != platform::kWebLoadCancelledErrorCode) {
        alertLogin("请检查您的网络！");
    }
}

}  // namespace velorin

/*
 * Implements the home-screen fixture. Each test gets fresh user defaults, the litehtml page engine
 * and a copy of the resources aimed at the loopback peers. Teardown waits for the global queue,
 * drops the root screen, then restores the engine factory, status bar, resource path and defaults.
 * launchHome launches and blocks on the main run loop until the bundle check and the account
 * exchange have ended, and launchAgain saves and reloads the defaults to act as a second run. The
 * tap helpers turn a page element or a view into window coordinates and tap there.
 */
#include "HomeScreenTestSupport.h"

#include <algorithm>

#include "home/UpdateMainHtml.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UIWebView.h"
#include "platform/web/LitehtmlWebViewEngine.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebViewPage.h"

namespace hometest {

void HomeScreenTest::SetUp() {
    AppTest::SetUp();
    platform::UserDefaults::resetStandardForTesting();
    platform::installLitehtmlWebViewEngine();
    useResources();
}

void HomeScreenTest::TearDown() {
    // Background work ends first, so nothing touches the window or the defaults while they are
    // torn down.
    platform::DispatchQueue::global().waitUntilIdle();
    if (delegate->window()) {
        delegate->window()->setRootViewController(nullptr);
    }
    AppTest::TearDown();
    platform::UIWebView::installEngineFactory({});
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
    platform::Bundle::main().setResourcePath(appsupport::sourceResources());
    platform::UserDefaults::resetStandardForTesting();
}

void HomeScreenTest::useResources(const std::function<void(const std::string&)>& edit, const std::string& base) {
    // Replaces any earlier copy, and an empty base means the peers' base. The bundle is pointed at
    // the folder only after edit has run.
    resources_ = std::make_unique<appsupport::ResourcesFor>(base.empty() ? peers->base() : base);
    resourceFolder = resources_->path();
    if (edit) {
        edit(resourceFolder);
    }
    platform::Bundle::main().setResourcePath(resourceFolder);
}

void HomeScreenTest::launchHome() {
    ASSERT_TRUE(launch());
    waitForStartUpExchanges();
}

void HomeScreenTest::launchPastTourAndAd() {
    markTourSeen();
    launchHome();
    // Moves the run loop's clock past the advertisement's seconds so that it ends.
    platform::RunLoop::main().advance(velorin::WebViewController::kAdSeconds);
}

void HomeScreenTest::launchAgain() {
    platform::DispatchQueue::global().waitUntilIdle();
    // synchronize writes the settings out, and the reset then makes them be read back, as a new
    // run of the app would.
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    platform::UserDefaults::resetStandardForTesting();
    launchHome();
}

void HomeScreenTest::markTourSeen() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Storing the current short version together with the welcome flag marks the tour as seen for
    // this version.
    defaults.setString("defaultVersion", platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    defaults.setBool("welcomePageFlag", true);
}

// The check's manifest has come back, the account exchange is over and what it started has begun.
void HomeScreenTest::waitForStartUpExchanges() {
    const auto screen = home();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(appsupport::runMainLoopUntil([&] {
        const auto updater = screen->updateMainHtml();
        // A known manifest version and a cleared network queue mean the bundle check is over.
        return updater && !updater->httpVersion().empty() && updater->networkQueue() == nullptr;
    }));
    ASSERT_TRUE(appsupport::runMainLoopUntil([&] {
        const auto& request = screen->accountRequest();
        // Having no account request at all also counts as ended.
        return request == nullptr || request->isFinished();
    }));
    // A login that succeeded hands the log upload to the global queue.
    platform::DispatchQueue::global().waitUntilIdle();
    settle();
}

void HomeScreenTest::settle() { platform::RunLoop::main().runUntilIdle(); }

void HomeScreenTest::finishTransitions() { platform::RunLoop::main().advance(1.0); }

void HomeScreenTest::tapElement(const std::string& selector) {
    const auto webView = home()->webView();
    ASSERT_TRUE(platform::fitWebPageToView(*webView));
    const auto engine = std::dynamic_pointer_cast<platform::LitehtmlWebViewEngine>(webView->engine());
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->page(), nullptr);
    const std::vector<platform::Rect> boxes = engine->page()->boxesOf(selector);
    ASSERT_FALSE(boxes.empty()) << selector;
    const platform::Point centre{boxes.front().midX(), boxes.front().midY()};
    const auto scrollView = webView->scrollView();
    // The offset may range from 0 to content height minus view height, and the element's centre
    // goes about 300 points below the top. For example, with centre y 900, content 2000 and view
    // 600, the offset is clamp(600, 0, 1400) = 600.
    const double lowest = std::max(0.0, scrollView->contentSize().height - scrollView->bounds().size.height);
    scrollView->setContentOffset({0, std::clamp(centre.y - 300, 0.0, lowest)});
    const platform::Point inWindow =
        webView->convertPointToView({centre.x, centre.y - scrollView->contentOffset().y}, nullptr);
    delegate->window()->tap(inWindow);
    settle();
}

void HomeScreenTest::tapCentreOf(const platform::UIView& view) {
    const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    delegate->window()->tap({frame.midX(), frame.midY()});
    settle();
}

std::string HomeScreenTest::currentAddress() const {
    return home()->webView()->stringByEvaluatingJavaScriptFromString("document.location.href");
}

void HomeScreenTest::appearAgain() {
    // Presenting and dismissing without animation makes the home screen appear again.
    home()->presentViewController(std::make_shared<platform::UIViewController>(), false);
    home()->dismissViewControllerAnimated(false);
    settle();
}

}  // namespace hometest

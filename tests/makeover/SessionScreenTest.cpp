/*
 * A fixture for screen tests. SetUp resets the standard user defaults, starts analytics and
 * registers WeChat with a scheme lookup that answers only while weChatInstalled is true. It
 * records every URL the application asks to open and shows a window whose navigation stack has the
 * host controller as root. TearDown detaches these and resets the defaults again, so nothing
 * stored reaches the next test. The helpers drive the main run loop, touch the window, and read
 * back what the app wrote to the analytics journal and the WeChat outbox folder.
 */
#include "SessionScreenTest.h"

#include <algorithm>

#include "platform/storage/UserDefaults.h"
#include "platform/values/Json.h"

namespace makeoverscreens {

void SessionScreenTest::SetUp() {
    AppTest::SetUp();
    platform::UserDefaults::resetStandardForTesting();
    analytics.start("makeover-screen-tests", 1, "tests");
    ASSERT_TRUE(weChat.registerApp(kWeChatAppId));
    // The lambda reads weChatInstalled on each call, so a test may change it after SetUp; while it
    // is false the lookup returns an empty string.
    weChat.setSchemeHandlerLookup(
        [this](const std::string&) { return weChatInstalled ? std::string("wechat.desktop") : std::string(); });
    // Returning true reports every open as done; the URL stays in openedURLs for the test to
    // check.
    application().setURLOpener([this](const std::string& url) {
        openedURLs.push_back(url);
        return true;
    });
    window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
    window->makeKeyAndVisible();
    delegate->setWindow(window);
    host = std::make_shared<platform::UIViewController>();
    stack = platform::UINavigationController::initWithRootViewController(host);
    stack->setNavigationBarHidden(true, false);
    window->setRootViewController(stack);
    // Settling here lets the root stack finish appearing before any test body runs.
    settle();
}

void SessionScreenTest::TearDown() {
    window->setRootViewController(nullptr);
    delegate->setWindow(nullptr);
    // The opener lambda captures this, so it is cleared before the fixture goes away.
    application().setURLOpener(nullptr);
    AppTest::TearDown();
    platform::UserDefaults::resetStandardForTesting();
}

void SessionScreenTest::settle() {
    // Runs due work, advances the clock by 1.0, then runs again so work the advance made due is
    // also handled.
    platform::RunLoop::main().runUntilIdle();
    platform::RunLoop::main().advance(1.0);
    platform::RunLoop::main().runUntilIdle();
}

platform::Point SessionScreenTest::centreInWindow(const platform::UIView& view) {
    const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    return {frame.midX(), frame.midY()};
}

void SessionScreenTest::tapCentreOf(const platform::UIView& view) { window->tap(centreInWindow(view)); }

void SessionScreenTest::answerAlert(const std::string& title) {
    const std::optional<platform::VisibleAlert> shown = alert();
    ASSERT_TRUE(shown.has_value()) << "no alert on show";
    const auto found = std::find(shown->buttonTitles.begin(), shown->buttonTitles.end(), title);
    ASSERT_NE(found, shown->buttonTitles.end()) << "the alert has no button " << title;
    // The button's index is its position among the titles; a missing alert or title fails the
    // assertion, which returns before any tap.
    window->tap(shown->buttonCentre(static_cast<std::size_t>(found - shown->buttonTitles.begin())));
    settle();
}

std::vector<std::string> SessionScreenTest::analyticsEvents() const {
    std::vector<std::string> events;
    for (const platform::Value& entry : analytics.journal().entries()) {
        const platform::Map* fields = entry.map();
        if (fields != nullptr && fields->get("type") == platform::Value("event")) {
            const std::string* name = fields->get("event").text();
            // An event entry without a text name still adds an empty string, so the list has one
            // name per event entry.
            events.push_back(name != nullptr ? *name : std::string());
        }
    }
    return events;
}

std::vector<platform::Value> SessionScreenTest::outboxRequests() const {
    // A folder that cannot be listed gives no requests; sorting by package name fixes the order
    // whatever the listing returns.
    auto packages = platform::listDirectory(outboxFolder()).value_or(std::vector<std::string>{});
    std::sort(packages.begin(), packages.end());
    std::vector<platform::Value> requests;
    for (const std::string& package : packages) {
        const auto bytes = platform::readFile(outboxFolder() + "/" + package + "/request.json");
        const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        // A missing or unparseable file still yields one entry, the text <unreadable>, so each
        // package gives exactly one request.
        requests.push_back(platform::parseJson(text).value_or(platform::Value("<unreadable>")));
    }
    return requests;
}

}  // namespace makeoverscreens

/*
 * Checks CommunityClient, which keeps an app key, the signed-in account and a sign-in handler, and
 * journals each step as a timed JSON line. It supplies a feed screen that shows the forum page in
 * a web view with a sign-in button. The fixture puts the feed at the root of a navigation stack in
 * the test window. Sign-in goes from the button to the app's handler, with the feed as presenter.
 * loginWithAccount keeps the account and dismisses the sign-in screen.
 */
#include "platform/clients/CommunityClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/CommunityFeedViewController.h"
#include "platform/runtime/SystemLog.h"
#include "platform/values/Json.h"
#include "platform/ui/ScreenTestSupport.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITestSupport.h"
#include "support/TempDir.h"

namespace platform::testing {
namespace {

constexpr const char* kForum = "http://127.0.0.1:9/forum/";

// A client of the test's own, whose feed is the root of a navigation stack in the key window.
class Community : public ScreenTest {
protected:
    std::vector<Value> journal() const { return client.journal().entries(); }
    // Builds an expected journal entry with the clock's current time. The time is set first, so a
    // field passed in could overwrite it.
    Value line(Map fields) const {
        Map entry{{"time", clock->now()}};
        for (const auto& [key, value] : fields) {
            entry.set(key, value);
        }
        return Value(std::move(entry));
    }

    void showFeed() {
        // feedViewController returns a plain view controller, and the cast must succeed for the
        // tests to reach the web view. An ASSERT here only leaves this helper, so a failing caller
        // goes on with feed null.
        feed = std::dynamic_pointer_cast<CommunityFeedViewController>(client.feedViewController());
        ASSERT_NE(feed, nullptr);
        stack = UINavigationController::initWithRootViewController(feed);
        window->setRootViewController(stack);
    }

    testsupport::TempDir dir;
    CommunityClient client{dir.file("Community/journal.jsonl"), kForum};
    std::shared_ptr<CommunityFeedViewController> feed;
    std::shared_ptr<UINavigationController> stack;
};

TEST_F(Community, StartKeepsTheKeyAndJournalsIt) {
    // There is no key before start.
    EXPECT_EQ(client.appKey(), "");

    client.start("5f9bce359a74399adb847427");

    EXPECT_EQ(client.appKey(), "5f9bce359a74399adb847427");
    EXPECT_EQ(journal(), std::vector<Value>{line(Map{{"type", "start"}, {"appKey", "5f9bce359a74399adb847427"}})});
}

TEST_F(Community, FeedShowsTheForumPageWithASignInButton) {
    showFeed();
    // Lets the web view's load and layout finish before they are inspected.
    RunLoop::main().runUntilIdle();

    ASSERT_NE(feed->webView(), nullptr);
    EXPECT_EQ(feed->webView()->currentURL(), kForum);
    // The web view fills the feed's view.
    EXPECT_EQ(feed->webView()->frame(), feed->view()->bounds());
    const auto signIn = feed->navigationItem().rightBarButtonItem();
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->title(), "登录");
    // Showing the feed journals the address it loaded.
    EXPECT_EQ(journal(), std::vector<Value>{line(Map{{"type", "feed"}, {"address", kForum}})});
}

TEST_F(Community, SignInButtonAsksTheAppsHandlerToPresentItsScreenFromTheFeed) {
    std::vector<UIViewController*> presenters;
    client.setSignInHandler([&](UIViewController& presenter, std::function<void()> finished) {
        presenters.push_back(&presenter);
        // Calling finished at once lets the test see the finished line without waiting.
        finished();
    });
    showFeed();

    // Taps the middle of the navigation bar's right-hand view, where the feed's sign-in button
    // ends up.
    window->tap(centreInWindow(*stack->navigationBar()->rightView()));

    EXPECT_EQ(presenters, std::vector<UIViewController*>{feed.get()});
    // The request and its finish are journaled in order after the feed line.
    EXPECT_EQ(journal(), (std::vector<Value>{line(Map{{"type", "feed"}, {"address", kForum}}),
                                             line(Map{{"type", "signInRequested"}}),
                                             line(Map{{"type", "signInFinished"}})}));
}

TEST_F(Community, SignInWithoutAHandlerPresentsNothing) {
    showFeed();
    SystemLogCapture log;

    client.requestSignIn(*feed);

    // Without a handler the request is only logged, and nothing is presented.
    EXPECT_TRUE(log.contains("no sign-in handler"));
    EXPECT_EQ(stack->presentedViewController(), nullptr);
}

TEST_F(Community, SignedInAccountIsKeptAndJournaledAndItsSignInScreenCloses) {
    showFeed();
    const auto signInScreen = screen("SignIn");
    // The sign-in screen sits in its own navigation controller, presented from the feed.
    feed->presentViewController(UINavigationController::initWithRootViewController(signInScreen), false);
    const CommunityAccount account{CommunityAccount::kSelfAccountSourceType, "0123456789abcdef", "昵称",
                                   imageOfSize(120, 60)};
    // The journal records the icon by its size, 120 × 60, not by its pixels, and records the
    // self-account source type as 15.
    const Value journaled = line(Map{{"type", "signIn"},
                                     {"sourceType", 15},
                                     {"userId", "0123456789abcdef"},
                                     {"name", "昵称"},
                                     {"iconSize", List{120.0, 60.0}}});

    client.loginWithAccount(account, *signInScreen);
    // Lets the dismissal finish so that presentedViewController is cleared.
    finishTransitions();

    const auto kept = client.signedInAccount();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->sourceType, 15);
    EXPECT_EQ(kept->userId, "0123456789abcdef");
    EXPECT_EQ(kept->name, "昵称");
    EXPECT_EQ(kept->icon, account.icon);
    EXPECT_EQ(toJson(journal().back()), toJson(journaled));
    EXPECT_EQ(stack->presentedViewController(), nullptr);
}

TEST(CommunityClientOfTheApp, TakesItsForumAddressFromItsOwnResource) {
    // The shared client reads its address from the app's resource, not from the test address
    // above.
    EXPECT_EQ(CommunityClient::shared().forumAddress(), "http://127.0.0.1:8765/community/");
}

}  // namespace
}  // namespace platform::testing

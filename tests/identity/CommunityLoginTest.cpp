/*
 * Drives the community sign-in screen inside a launched app. The fixture presents it over the home
 * web screen through the static presentSignIn call, keeps the navigation stack that call presents,
 * and advances the main run loop by one transition length. Tests find the screen's first button
 * with a depth-first walk and tap its centre through the window. They then read the community
 * client's signed-in account and journal, the system log, and whether the stack is still
 * presented. The finish callback only counts its calls, and the tests that look at the count
 * expect zero.
 */
#include "identity/CommunityLoginViewController.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "home/WebViewController.h"
#include "identity/DeviceInfo.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velorin::testing {
namespace {

using platform::Map;
using platform::Value;

// Pre-order search: the view itself comes before its subviews, and earlier subviews come before
// later ones. Returns null when no button is anywhere in the tree.
std::shared_ptr<platform::UIButton> firstButtonIn(const std::shared_ptr<platform::UIView>& view) {
    if (auto button = std::dynamic_pointer_cast<platform::UIButton>(view)) {
        return button;
    }
    for (const auto& subview : view->subviews()) {
        if (auto button = firstButtonIn(subview)) {
            return button;
        }
    }
    return nullptr;
}

// The sign-in screen as the community client asks for it, from the home screen of a launched app.
class CommunitySignIn : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        presenter = delegate->webViewController();
        // The callback only counts calls, so a test can tell whether the screen's finish path ran.
        CommunityLoginViewController::presentSignIn(*presenter, [this] { ++finishCalls; });
        // If the presented controller is not a navigation stack, the cast gives null, and the
        // first test's assertion reports that.
        stack = std::dynamic_pointer_cast<platform::UINavigationController>(presenter->presentedViewController());
        // Moves the main loop forward by one transition length so the presentation animation has
        // had its time before each test body.
        finishTransitions();
    }

    void finishTransitions() { platform::RunLoop::main().advance(platform::UIViewController::kTransitionDuration); }

    std::shared_ptr<CommunityLoginViewController> signInScreen() const {
        // at(0) throws on an empty stack. The cast gives null when the root is some other
        // controller.
        return std::dynamic_pointer_cast<CommunityLoginViewController>(stack->viewControllers().at(0));
    }

    void tapSignInButton() {
        const auto button = firstButtonIn(signInScreen()->view());
        // A failed assertion here returns only from this helper. The test goes on, and its later
        // expectations report that no sign-in happened.
        ASSERT_NE(button, nullptr);
        // Converting the bounds to the window's coordinates (null target) puts the tap at the
        // button's centre however deep the button sits.
        const platform::Rect frame = button->convertRectToView(button->bounds(), nullptr);
        delegate->window()->tap({frame.midX(), frame.midY()});
    }

    std::shared_ptr<platform::UIViewController> presenter;
    std::shared_ptr<platform::UINavigationController> stack;
    int finishCalls = 0;
};

TEST_F(CommunitySignIn, ScreenComesFromItsLayoutAsTheRootOfANewStackPresentedOverTheClientsScreen) {
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    ASSERT_NE(signInScreen(), nullptr);
    EXPECT_TRUE(signInScreen()->isAppearing());
    const auto button = firstButtonIn(signInScreen()->view());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(platform::UIControlState::Normal), "登录");
    EXPECT_EQ(finishCalls, 0);
}

// The record's UUID becomes the userId. The account also gets source type 15, the fixed name and a
// 60x60 icon. The journal's last entry repeats these, with a time equal to the clock reading taken
// just before the tap.
TEST_F(CommunitySignIn, SignsInWithTheRecordsUserIdAsAnAccountOfTheAppsOwnKindAndTheClientClosesTheScreen) {
    const auto record = DeviceInfoRecord::makeEmpty();
    record->set("UUID", "0123456789abcdef");
    delegate->setDeviceInfo(record);
    platform::SystemLogCapture log;
    const double tappedAt = clock->now();

    tapSignInButton();
    finishTransitions();

    EXPECT_TRUE(log.contains("登录操作"));
    const std::optional<platform::CommunityAccount> account = community.signedInAccount();
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->sourceType, 15);
    EXPECT_EQ(account->userId, "0123456789abcdef");
    EXPECT_EQ(account->name, "昵称");
    ASSERT_NE(account->icon, nullptr);
    EXPECT_EQ(account->icon->size(), (platform::Size{60, 60}));
    const std::vector<Value> lines = community.journal().entries();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Value(Map{{"time", tappedAt},
                                       {"type", "signIn"},
                                       {"sourceType", 15},
                                       {"userId", "0123456789abcdef"},
                                       {"name", "昵称"},
                                       {"iconSize", platform::List{60.0, 60.0}}})));
    // The client itself dismissed the presented stack, yet the finish callback was never called.
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(finishCalls, 0);
}

// A null record means no device info at all. A null signedInAs means the case expects no sign-in.
struct RecordCase {
    const char* name;
    std::optional<Map> record;
    std::optional<std::string> signedInAs;

    // gtest prints the case by its name in failure messages.
    friend void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }
};

class SignInWithRecord : public CommunitySignIn, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SignInWithRecord, NeedsAUserIdEntryButTakesAnEmptyOne) {
    // The home screen's first load made a record with an empty id; the case replaces it.
    delegate->setDeviceInfo(GetParam().record ? platform::makeSharedMap(*GetParam().record) : nullptr);
    platform::SystemLogCapture log;

    tapSignInButton();
    finishTransitions();

    const auto account = community.signedInAccount();
    // Mapping "no account" to nullopt lets one comparison cover both outcomes. In
    // UserIdNotKnownYet an account exists, and its userId is the empty string.
    EXPECT_EQ(account ? std::optional<std::string>(account->userId) : std::nullopt, GetParam().signedInAs);
    // The null-id log line appears exactly when no sign-in is expected: no record, or a record
    // without a UUID key.
    EXPECT_EQ(log.contains("UUID is Null"), !GetParam().signedInAs.has_value());
    // Without an id the screen stays open.
    EXPECT_EQ(presenter->presentedViewController() == stack, !GetParam().signedInAs.has_value());
}

// The name generator makes each case's name the test's suffix, so NoRecord and the others are
// listed by name.
INSTANTIATE_TEST_SUITE_P(
    Records, SignInWithRecord,
    ::testing::Values(RecordCase{"NoRecord", std::nullopt, std::nullopt},
                      RecordCase{"RecordWithoutUserId", Map{{"deviceType", "x86_64"}}, std::nullopt},
                      RecordCase{"UserIdNotKnownYet", Map{{"UUID", ""}, {"deviceType", "x86_64"}}, std::string()}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velorin::testing

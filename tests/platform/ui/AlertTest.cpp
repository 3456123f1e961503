/*
 * Tests alert views and alert controllers on a test window whose root screen records events. A
 * UIAlertView shows over the key window with the cancel button first, routes a button tap through
 * the control action hook and then its delegate, and goes away after the tap. A UIAlertController
 * is presented from a view controller, runs its action handler only once the dismissal transition
 * finishes, and leaves its presenter on screen. Both are inspected through visibleAlert(), which
 * reports titles, message, button titles and button frames.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIAlertView.h"

namespace platform::testing {
namespace {

using Steps = std::vector<std::string>;

// Logs each delegate call with the button index, the alert's tag and whether the alert was still
// visible at that moment, so tests can check both order and timing.
class DelegateRecorder : public UIAlertViewDelegate {
public:
    explicit DelegateRecorder(Log log) : log(std::move(log)) {}
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override {
        log->push_back("clicked " + std::to_string(buttonIndex) + " of tag " + std::to_string(alertView.tag()) +
                       (alertView.isVisible() ? " while shown" : ""));
    }
    Log log;
};

class Alerts : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window->setRootViewController(root);
        // The hook logs the selector of every control action. takeLog() then discards what setup
        // logged, so each test starts from an empty log.
        UIControl::installActionHook([log = log](std::string_view selector) { log->push_back("hook " + std::string(selector)); });
        takeLog();
    }

    std::shared_ptr<RecordingScreen> root = screen("A");
    // The delegate shares the fixture's log, so hook entries and delegate entries appear in the
    // order they were called.
    std::shared_ptr<DelegateRecorder> delegate = std::make_shared<DelegateRecorder>(log);
};

TEST_F(Alerts, AlertViewShowsItsTextsAndButtonsInIndexOrder) {
    auto alert = std::make_shared<UIAlertView>("网络连接断开", "请检查您的网络！", delegate, "取消",
                                               std::vector<std::string>{"确认"});
    EXPECT_EQ(visibleAlert(), std::nullopt);

    alert->show();

    const auto shown = visibleAlert();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, "网络连接断开");
    EXPECT_EQ(shown->message, "请检查您的网络！");
    // The cancel title comes first at index 0, followed by the other buttons in order. An index
    // past the end gives an empty title, and the buttons are laid out left to right.
    EXPECT_EQ(shown->buttonTitles, (Steps{"取消", "确认"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确认");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "");
    EXPECT_LT(shown->buttonFrames[0].midX(), shown->buttonFrames[1].midX());
    EXPECT_EQ(alert->frame(), window->bounds());
}

TEST_F(Alerts, TouchedAlertButtonGoesThroughTheHookThenReachesTheDelegateThenTheAlertGoes) {
    // Only a weak pointer outlives the block, so the shown alert keeps itself alive until it is
    // tapped and must be released after the tap.
    std::weak_ptr<UIAlertView> weakAlert;
    {
        auto alert = std::make_shared<UIAlertView>("Title", "Message", delegate, std::nullopt,
                                                   std::vector<std::string>{"确认"});
        alert->setTag(112);
        alert->show();
        weakAlert = alert;
    }
    ASSERT_FALSE(weakAlert.expired());

    window->tap(visibleAlert()->buttonCentre(0));

    // The hook runs before the delegate, and the delegate still sees the alert as visible.
    EXPECT_EQ(takeLog(), (Steps{"hook alertButtonClicked:", "clicked 0 of tag 112 while shown"}));
    EXPECT_EQ(visibleAlert(), std::nullopt);
    EXPECT_TRUE(weakAlert.expired());
}

TEST_F(Alerts, AlertViewCoversTheScreenBeneathIt) {
    auto alert = std::make_shared<UIAlertView>("Title", "", delegate, "OK");
    alert->show();

    // A tap away from the buttons is swallowed by the alert: nothing reaches the screen beneath,
    // and the alert stays.
    window->tap({10, 10});

    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(alert->isVisible());
}

TEST_F(Alerts, LaterAlertShowsOnTopAndTheEarlierOneComesBackAfterIt) {
    std::make_shared<UIAlertView>("First", "", delegate, "OK")->show();
    std::make_shared<UIAlertView>("Second", "", delegate, "OK")->show();
    EXPECT_EQ(visibleAlert()->title, "Second");

    window->tap(visibleAlert()->buttonCentre(0));

    // Dismissing the top alert brings back the earlier one.
    EXPECT_EQ(visibleAlert()->title, "First");
}

TEST_F(Alerts, AlertViewWithoutKeyWindowIsNotShown) {
    auto other = std::make_shared<UIWindow>(Rect(0, 0, 100, 100));
    other->makeKeyAndVisible();
    // The other window became key and is then destroyed, so there is no key window. show() logs
    // this and does not appear, and the fixture's window is made key again afterwards.
    other.reset();
    SystemLogCapture capture;

    auto alert = std::make_shared<UIAlertView>("Lost", "", delegate, "OK");
    alert->show();

    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(capture.contains("no key window"));
    window->makeKeyAndVisible();
}

TEST_F(Alerts, AlertControllerRunsTheHandlerOnceItIsDismissed) {
    auto alert = std::make_shared<UIAlertController>("相机", "请允许访问相机", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction("确定", UIAlertActionStyle::Cancel, [this](const UIAlertAction& action) {
        // Records whether the root still presents the controller when the handler runs.
        log->push_back("handler " + action.title() + (root->presentedViewController() ? " while presented" : ""));
    }));
    root->presentViewController(alert, true);
    finishTransitions();
    takeLog();
    const auto shown = visibleAlert();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, "相机");
    EXPECT_EQ(shown->buttonTitles, (Steps{"确定"}));

    window->tap(shown->buttonCentre(0));

    // The tap only fires the hook. The handler waits for the dismissal transition to finish, by
    // which time the root no longer presents anything.
    EXPECT_EQ(takeLog(), (Steps{"hook alertButtonClicked:"}));
    finishTransitions();
    EXPECT_EQ(takeLog(), (Steps{"handler 确定"}));
    EXPECT_EQ(visibleAlert(), std::nullopt);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Alerts, AlertControllerLeavesItsPresenterShowing) {
    auto alert = std::make_shared<UIAlertController>("Title", "Message", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction("OK", UIAlertActionStyle::Default));

    root->presentViewController(alert, false);

    // The presenter's view stays in the window, and presenting logs no events.
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_TRUE(root->isAppearing());
    EXPECT_EQ(takeLog(), (Steps{}));
}

TEST_F(Alerts, ActionSheetPutsItsCancelActionLastAtTheBottom) {
    auto sheet = std::make_shared<UIAlertController>("", "", UIAlertControllerStyle::ActionSheet);
    sheet->addAction(UIAlertAction("Cancel", UIAlertActionStyle::Cancel));
    sheet->addAction(UIAlertAction("Camera", UIAlertActionStyle::Default));
    sheet->addAction(UIAlertAction("Delete", UIAlertActionStyle::Destructive));

    root->presentViewController(sheet, false);

    const auto shown = visibleAlert();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->buttonTitles, (Steps{"Cancel", "Camera", "Delete"}));
    // Cancel was added first but sits lowest, Camera sits above Delete, and Cancel's bottom edge
    // lies inside the window within 60 of its bottom.
    EXPECT_GT(shown->buttonFrames[0].minY(), shown->buttonFrames[2].minY());
    EXPECT_LT(shown->buttonFrames[1].minY(), shown->buttonFrames[2].minY());
    EXPECT_LE(shown->buttonFrames[0].maxY(), window->bounds().size.height);
    EXPECT_GT(shown->buttonFrames[0].maxY(), window->bounds().size.height - 60);
}

}  // namespace
}  // namespace platform::testing

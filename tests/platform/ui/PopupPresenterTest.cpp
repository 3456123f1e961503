/*
 * Tests for PopupPresenter. It shows one popup view controller at a time, centred in the
 * presenter's view, above a backdrop that dims or blurs the presenter and keeps touches from
 * reaching it. SmallPopup sizes itself to 300x400 when it loads and logs its appearance callbacks
 * into a shared log. The fixture puts a recorded button at (10, 10, 80, 40), so a tap at (50, 30)
 * shows whether touches get through. Timed steps run on RunLoop::main(); tests advance it by
 * kTransitionDuration, and TearDown resets it before the window goes away.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"

namespace platform {
namespace {

using testing::ActionRecorder;
using testing::WindowTest;

// A popup that sets its own size when it loads, and logs its appearance steps.
class SmallPopup : public UIViewController {
public:
    // The log is shared, so the fixture can still read it once the popup has gone.
    explicit SmallPopup(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}

    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        log_->push_back("willAppear");
    }
    void viewDidAppear(bool animated) override {
        UIViewController::viewDidAppear(animated);
        log_->push_back("didAppear");
    }
    void viewWillDisappear(bool animated) override {
        UIViewController::viewWillDisappear(animated);
        log_->push_back("willDisappear");
    }
    void viewDidDisappear(bool animated) override {
        UIViewController::viewDidDisappear(animated);
        log_->push_back("didDisappear");
    }

protected:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        // The frame is set on load, so the popup's size is known before the presenter centres it.
        view()->setFrame({0, 0, 300, 400});
    }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

class PopupPresenterTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // With the presenter as window root, its view is in the window and can take taps.
        window->setRootViewController(presenter);
        presenter->view()->addSubview(button);
        button->addTarget(recorder, "saveBtnPressed:", UIControlEvents::TouchUpInside);
    }
    void TearDown() override {
        RunLoop::main().reset();
        WindowTest::TearDown();
    }

    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<UIButton> button = std::make_shared<UIButton>(Rect(10, 10, 80, 40));
    std::shared_ptr<ActionRecorder> recorder = std::make_shared<ActionRecorder>();
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<SmallPopup> popup = std::make_shared<SmallPopup>(log);
    // Declared after presenter, because members are initialised in order and this initialiser
    // reads presenter.
    PopupPresenter popups{presenter};
};

TEST_F(PopupPresenterTest, PopupIsCentredInThePresenterAboveABackdropCoveringIt) {
    ASSERT_TRUE(popups.presentPopup(popup, true));
    const auto host = presenter->view();
    const Rect area = host->bounds();
    // A 300x400 popup is centred by putting its origin at midX - 150 and midY - 200.
    EXPECT_EQ(popup->view()->frame(), Rect(area.midX() - 150, area.midY() - 200, 300, 400));
    ASSERT_GE(host->subviews().size(), 2U);
    EXPECT_EQ(host->subviews().back(), popup->view());
    // The backdrop sits just below the popup and covers the presenter's whole bounds.
    EXPECT_EQ(host->subviews()[host->subviews().size() - 2], popups.backdrop());
    EXPECT_EQ(popups.backdrop()->frame(), area);
    EXPECT_EQ(popups.shownPopup(), popup);
}

TEST_F(PopupPresenterTest, BlurredBackgroundIsASnapshotOfThePresenterForTheRenderer) {
    popups.setUsesBlurredBackground(true);
    popups.presentPopup(popup, false);
    const auto backdrop = popups.backdrop();
    // The backdrop is a blurred snapshot whose source is the presenter's view.
    EXPECT_EQ(backdrop->className(), "BlurredSnapshotView");
    EXPECT_TRUE(backdrop->isBlurred());
    EXPECT_GT(backdrop->blurRadius(), 0);
    EXPECT_EQ(backdrop->source(), presenter->view());
}

TEST_F(PopupPresenterTest, WithoutBlurTheBackdropOnlyDims) {
    popups.presentPopup(popup, false);
    EXPECT_FALSE(popups.backdrop()->isBlurred());
    EXPECT_GT(popups.backdrop()->backgroundColor().alpha, 0);
}

TEST_F(PopupPresenterTest, PresentationCompletesAfterTheTransitionWithTheAppearanceSteps) {
    int completions = 0;
    popups.presentPopup(popup, true, [&] { ++completions; });
    // willAppear runs at once. didAppear and the completion wait for kTransitionDuration.
    EXPECT_EQ(*log, (std::vector<std::string>{"willAppear"}));
    EXPECT_EQ(completions, 0);
    RunLoop::main().advance(PopupPresenter::kTransitionDuration);
    EXPECT_EQ(*log, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(PopupPresenterTest, DismissalFadesThePopupOutThenRemovesItAndCompletes) {
    popups.presentPopup(popup, false);
    int completions = 0;
    popups.dismissPopup(true, [&] { ++completions; });
    // The shown popup is cleared and alpha is set to 0 at once, while the view stays in place
    // until the fade ends.
    EXPECT_EQ(popups.shownPopup(), nullptr);
    EXPECT_EQ(popup->view()->alpha(), 0);
    window->tap({50, 30});
    // During the fade, the tap already reaches the button, so neither the popup nor the backdrop
    // blocks touches any more.
    EXPECT_EQ(recorder->log->size(), 1U);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(*log, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear"}));
    RunLoop::main().advance(PopupPresenter::kTransitionDuration);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(*log, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_EQ(popup->view()->superview(), nullptr);
    // After removal the button is the last subview again, so the backdrop has been removed as
    // well.
    EXPECT_EQ(presenter->view()->subviews().back(), button);
}

TEST_F(PopupPresenterTest, DismissalWithoutAnimationIsDoneAtOnce) {
    popups.presentPopup(popup, false);
    int completions = 0;
    popups.dismissPopup(false, [&] { ++completions; });
    // Without animation, the completion runs before dismissPopup returns.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(popup->view()->superview(), nullptr);
}

TEST_F(PopupPresenterTest, PopupShownAgainDuringItsFadeOutStaysShown) {
    popups.presentPopup(popup, false);
    popups.dismissPopup(true);
    popups.presentPopup(popup, false);
    // Presenting again must cancel the pending removal. After a second has passed, the popup is
    // still shown, in place and opaque.
    RunLoop::main().advance(1);
    EXPECT_EQ(popups.shownPopup(), popup);
    EXPECT_EQ(popup->view()->superview(), presenter->view());
    EXPECT_EQ(popup->view()->alpha(), 1);
}

TEST_F(PopupPresenterTest, AnimatedPresentationFadesInAndIsRecordedForTheRenderer) {
    popups.presentPopup(popup, true);
    // Alpha holds the final value at once; the fade itself is recorded as an "opacity" animation
    // on the layer.
    EXPECT_EQ(popup->view()->alpha(), 1);
    EXPECT_EQ(popups.backdrop()->alpha(), 1);
    EXPECT_NE(popup->view()->layer().animationForKey("opacity"), nullptr);
}

TEST_F(PopupPresenterTest, DismissingWithoutAPopupDoesNothingNotEvenTheCompletion) {
    int completions = 0;
    popups.dismissPopup(false, [&] { ++completions; });
    RunLoop::main().advance(1);
    // With no popup shown, nothing happens, and the completion never runs even after time passes.
    EXPECT_EQ(completions, 0);
}

TEST_F(PopupPresenterTest, SecondPopupWhileOneIsShownIsRefused) {
    popups.presentPopup(popup, false);
    const auto other = std::make_shared<SmallPopup>(log);
    EXPECT_FALSE(popups.presentPopup(other, false));
    EXPECT_EQ(popups.shownPopup(), popup);
    // A refused popup's view is never loaded.
    EXPECT_FALSE(other->isViewLoaded());
}

TEST_F(PopupPresenterTest, TapOnTheBackdropNeitherClosesThePopupNorReachesTheControlsUnderIt) {
    popups.presentPopup(popup, false);
    window->tap({50, 30});
    EXPECT_EQ(popups.shownPopup(), popup);
    // The backdrop swallows the tap: the popup stays, and the button hears nothing.
    EXPECT_TRUE(recorder->log->empty());
    popups.dismissPopup(false);
    window->tap({50, 30});
    // Once the popup is dismissed without animation, the same tap reaches the button.
    EXPECT_EQ(recorder->log->size(), 1U);
}

}  // namespace
}  // namespace platform

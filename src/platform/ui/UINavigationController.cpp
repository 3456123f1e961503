/*
 * Keeps a stack of screens and shows the top one's view in a content area under a navigation bar.
 * Push and the two pops change the stack at once, then hand the leaving and coming screens to
 * replaceTop, which refreshes the bar, swaps the views and runs the appearance calls, ending them
 * once the transition finishes. A screen in the stack gets this controller as parent, and its
 * navigation item refreshes the bar on every change. The views are built in loadView, and
 * ContainerView lays them out whenever the view's size or the status bar changes.
 */
#include "platform/ui/UINavigationController.h"

#include <utility>

#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

namespace platform {

namespace {

constexpr std::string_view kBackSelector = "popViewControllerAnimated:";

}  // namespace

// The navigation controller's view: lays out the content area and the bar whenever its size or the
// status bar changes.
class UINavigationController::ContainerView : public UIView {
public:
    // Starts at the main screen's bounds; the owner is held weakly, so once the controller is
    // gone, layout does nothing.
    explicit ContainerView(std::weak_ptr<UINavigationController> owner)
        : UIView(UIScreen::mainScreen().bounds()), owner_(std::move(owner)) {}

protected:
    void layoutSubviews() override {
        if (const auto owner = owner_.lock()) {
            owner->layoutContent();
        }
    }

private:
    std::weak_ptr<UINavigationController> owner_;
};

// The push has to come after make_shared, because pushViewController calls shared_from_this, which
// needs an owning shared_ptr to exist already.
std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    std::shared_ptr<UIViewController> root) {
    auto navigation = std::make_shared<UINavigationController>();
    navigation->pushViewController(std::move(root), false);
    return navigation;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated) {
    // A null screen is dropped without a log line.
    if (!controller) {
        return;
    }
    if (controller.get() == this || controller->parentViewController() || controller->presentingViewController() ||
        controller->isAppearing()) {
        systemLog("Pushing " + std::string(controller->className()) + " refused: it is already shown");
        return;
    }
    const auto previous = topViewController();
    const auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    controller->setParent(self);
    // Every change to the pushed screen's item redraws the bar; the capture is weak, so the item
    // does not keep this controller alive.
    controller->navigationItem().setChangeObserver([weakSelf = std::weak_ptr<UINavigationController>(self)] {
        if (const auto navigation = weakSelf.lock()) {
            navigation->refreshNavigationBar();
        }
    });
    stack_.push_back(controller);
    // `previous` is null when the root is pushed, so there is no leaving screen and nothing is
    // detached.
    replaceTop(previous, controller, animated, {});
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    // With only the root, or an empty stack, nothing is popped.
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto popped = stack_.back();
    stack_.pop_back();
    // `popped` stays in the stack's place until the transition ends; only then is its parent
    // cleared.
    replaceTop(popped, stack_.back(), animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) {
        return {};
    }
    // For stack [A, B, C] this takes [B, C] and leaves [A]; C leaves and A comes, while B, never
    // on screen, is only detached.
    std::vector<std::shared_ptr<UIViewController>> popped(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    replaceTop(popped.back(), stack_.front(), animated, popped);
    return popped;
}

void UINavigationController::replaceTop(const std::shared_ptr<UIViewController>& leaving,
                                        const std::shared_ptr<UIViewController>& coming, bool animated,
                                        std::vector<std::shared_ptr<UIViewController>> detached) {
    // The stack has already changed, so the bar shows the new top at once.
    refreshNavigationBar();
    // Appearance calls are made only while this controller's own view is loaded and appearing; a
    // token stays 0 when no call was begun.
    const bool visible = isViewLoaded() && isAppearing();
    // When the view is not loaded yet, no view is moved here, and loadView adds the top screen's
    // view later.
    const auto comingView = isViewLoaded() ? coming->view() : nullptr;
    const std::uint64_t leavingToken = visible && leaving ? leaving->beginAppearanceTransition(false, animated) : 0;
    std::uint64_t comingToken = 0;
    if (comingView) {
        comingView->setFrame(contentView_->bounds());
        contentView_->addSubview(comingView);
        if (visible) {
            comingToken = coming->beginAppearanceTransition(true, animated);
        }
        // The leaving view is taken out only if it still sits in the content area, after the
        // coming view has been added.
        if (leaving && leaving->isViewLoaded() && leaving->view()->superview() == contentView_) {
            leaving->view()->removeFromSuperview();
        }
    }
    finishTransition(visible && animated, [leaving, coming, visible, leavingToken, comingToken,
                                           detached = std::move(detached)] {
        // Detached screens keep their parent until the transition is over.
        for (const auto& controller : detached) {
            controller->setParent(nullptr);
        }
        if (visible) {
            if (leaving) {
                leaving->endAppearanceTransition(leavingToken);
            }
            coming->endAppearanceTransition(comingToken);
        }
    });
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    // The flag is kept so that loadView can apply it to a bar built later; the animated argument
    // is ignored.
    navigationBarHidden_ = hidden;
    if (navigationBar_) {
        navigationBar_->setHidden(hidden);
    }
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
    // view() is called only so that the view, and with it the bar, is built.
    view();
    return navigationBar_;
}

bool UINavigationController::respondsToAction(std::string_view selector) const { return selector == kBackSelector; }

bool UINavigationController::performAction(std::string_view selector, NSObject&, const UIEvent*) {
    if (selector != kBackSelector) {
        return false;
    }
    // The back control pops with animation; the sender and event are not used, and true reports
    // the action as handled.
    popViewControllerAnimated(true);
    return true;
}

void UINavigationController::relayoutForStatusBar(UIView& tree) {
    // Each navigation controller's view found is laid out now, through layoutContent, and the walk
    // goes on into its subviews, so nested navigation controllers are reached as well.
    if (dynamic_cast<ContainerView*>(&tree) != nullptr) {
        tree.setNeedsLayout();
        tree.layoutIfNeeded();
    }
    for (const auto& subview : tree.subviews()) {
        relayoutForStatusBar(*subview);
    }
}

void UINavigationController::loadView() {
    const auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    auto container = std::make_shared<ContainerView>(self);
    contentView_ = std::make_shared<UIView>(container->bounds());
    navigationBar_ = std::make_shared<UINavigationBar>();
    navigationBar_->setHidden(navigationBarHidden_);
    container->addSubview(contentView_);
    // The bar is added after the content area, so it lies on top of the content.
    container->addSubview(navigationBar_);
    setView(container);
    // The top screen's view goes in only if the stack is non-empty.
    if (const auto top = topViewController()) {
        contentView_->addSubview(top->view());
    }
    refreshNavigationBar();
    layoutContent();
}

void UINavigationController::layoutContent() {
    const Rect area = view()->bounds();
    contentView_->setFrame(area);
    // The bar sits under the status bar while that shows. For example, a view 320 wide with the
    // status bar shown puts the bar at (0, kStatusBarHeight, 320, 44), while the content still
    // fills the whole area beneath it.
    const double barTop = UIApplication::sharedApplication().isStatusBarHidden() ? 0 : UIApplication::kStatusBarHeight;
    navigationBar_->setFrame(Rect(0, barTop, area.size.width, UINavigationBar::kHeight));
    if (const auto top = topViewController(); top && top->isViewLoaded()) {
        top->view()->setFrame(contentView_->bounds());
    }
}

void UINavigationController::refreshNavigationBar() {
    const auto top = topViewController();
    // This does nothing before loadView has built the bar, or while the stack is empty.
    if (!navigationBar_ || !top) {
        return;
    }
    // For stack [A, B, C], the bar shows C's item with B's item as the back control.
    const UINavigationItem* previous = stack_.size() > 1 ? &stack_[stack_.size() - 2]->navigationItem() : nullptr;
    navigationBar_->showItem(top->navigationItem(), previous,
                             std::static_pointer_cast<UIViewController>(shared_from_this()));
}

}  // namespace platform

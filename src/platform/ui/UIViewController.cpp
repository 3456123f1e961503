/*
 * Runs a controller's lazy view loading, modal presentation and appearance callbacks. The first
 * call to view() loads the view, from a layout or as a blank view the size of the screen, then
 * calls viewDidLoad. Presentation state lives on the outermost controller of a containment chain:
 * presented_ holds the presented controller strongly and presenting_ points back weakly, so each
 * chain of modals hangs from one screen. Appearance runs in pairs, where beginAppearanceTransition
 * calls the will-callback and returns a token, and endAppearanceTransition calls the did-callback
 * only for the latest token. Animated transitions end after kTransitionDuration on the main run
 * loop, and others end at once.
 */
#include "platform/ui/UIViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

// A function-local static built on first use, with one hook shared by every controller.
UIViewController::WillAppearHook& willAppearHook() {
    static UIViewController::WillAppearHook hook;
    return hook;
}

// A controller that is contained, presented or already appearing, such as a window's root, counts
// as shown and cannot be presented.
bool hasPlace(const UIViewController& controller) {
    return controller.parentViewController() != nullptr || controller.presentingViewController() != nullptr ||
           controller.isAppearing();
}

void logRefusal(std::string_view what, const UIViewController& controller, std::string_view reason) {
    systemLog(std::string(what) + " " + std::string(controller.className()) + " refused: " + std::string(reason));
}

}  // namespace

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() = default;

// An overriding loadView may leave view_ empty, hence the fallback. viewDidLoad runs on each call
// that finds view_ empty, so setting the view to null makes the next call load again.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) {
            setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
        }
        viewDidLoad();
    }
    return view_;
}

// The old view is detached from this controller in the responder chain. If the controller is not
// owned by a shared_ptr, the lock yields null and the new view gets no owning responder.
void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_) {
        view_->setOwningResponder({});
    }
    view_ = std::move(view);
    if (view_) {
        view_->setOwningResponder(std::static_pointer_cast<UIResponder>(weak_from_this().lock()));
    }
}

void UIViewController::loadView() {
    const std::string_view name = layoutName();
    // An empty layout name skips the loader, and a null result from the loader falls back to a
    // blank view.
    std::shared_ptr<UIView> loaded = name.empty() ? nullptr : loadLayout(name, *this);
    setView(loaded ? std::move(loaded) : std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
}

void UIViewController::viewDidLoad() {}

void UIViewController::viewWillAppear(bool) {
    // Runs whenever a controller reaches the base viewWillAppear, whichever class that controller
    // is.
    if (const auto& hook = willAppearHook()) {
        hook(*this);
    }
}

void UIViewController::viewDidAppear(bool) {}

void UIViewController::viewWillDisappear(bool) {}

void UIViewController::viewDidDisappear(bool) {}

bool UIViewController::isAppearing() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
}

// The first installation wins, and later ones return false until removeWillAppearHook clears the
// hook.
bool UIViewController::installWillAppearHook(WillAppearHook hook) {
    if (willAppearHook()) {
        return false;
    }
    willAppearHook() = std::move(hook);
    return true;
}

void UIViewController::removeWillAppearHook() { willAppearHook() = nullptr; }

void UIViewController::setTitle(std::string title) { navigationItem_.setTitle(std::move(title)); }

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // Starts at the parent, so a navigation controller reports its nearest navigation ancestor
    // rather than itself.
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock()) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(parent)) {
            return navigation;
        }
    }
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::outermost() {
    auto screen = shared_from_this();
    while (auto parent = screen->parent_.lock()) {
        screen = parent;
    }
    return screen;
}

std::shared_ptr<const UIViewController> UIViewController::outermost() const {
    return const_cast<UIViewController*>(this)->outermost();
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    // Read from the outermost controller, so a child inside a presented container reports the
    // container's presenter.
    return outermost()->presenting_.lock();
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return outermost()->presented_;
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                                             std::function<void()> completion) {
    if (!controller) {
        return;
    }
    const auto presenter = outermost();
    const auto presenterView = presenter->view();
    const auto window = presenterView->window();
    // A screen presents one controller at a time. To stack another, present from the presented
    // one.
    if (presenter->presented_) {
        logRefusal("Presenting", *controller, std::string(presenter->className()) + " already presents " +
                                                  std::string(presenter->presented_->className()));
        return;
    }
    if (!window) {
        logRefusal("Presenting", *controller, std::string(presenter->className()) + " is not in a window");
        return;
    }
    if (controller == presenter || hasPlace(*controller)) {
        logRefusal("Presenting", *controller, "it is already shown");
        return;
    }
    // The links are set before controller->view() loads the view, so viewDidLoad already sees
    // presentingViewController.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;

    const auto view = controller->view();
    // Only a full-screen presentation takes the presenter through a disappearance and removes its
    // view.
    const bool coversPresenter = controller->modalPresentationStyle_ == UIModalPresentationStyle::FullScreen;
    // Zero is never ended, because the completion ends presenterToken only when coversPresenter is
    // true.
    const std::uint64_t presenterToken = coversPresenter ? presenter->beginAppearanceTransition(false, animated) : 0;
    view->setFrame(window->bounds());
    view->layoutIfNeeded();
    // Placed directly above the presenter's view, which must still be in the window at this point,
    // so other views above it stay above.
    window->insertSubviewAboveSubview(view, presenterView.get());
    const std::uint64_t token = controller->beginAppearanceTransition(true, animated);
    // Removed only when the presenter's view is a direct child of the window, and only after the
    // new view has taken its place above it.
    if (coversPresenter && presenterView->superview() == window) {
        presenterView->removeFromSuperview();
    }
    finishTransition(animated, [presenter, controller, coversPresenter, presenterToken, token,
                                completion = std::move(completion)] {
        if (coversPresenter) {
            presenter->endAppearanceTransition(presenterToken);
        }
        controller->endAppearanceTransition(token);
        if (completion) {
            completion();
        }
    });
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    const auto screen = outermost();
    // Calling this on a presented controller dismisses that controller. For example, if A presents
    // B and B presents C, a call on B or C gives presenter B and chain [C], and a call on A gives
    // chain [B, C].
    const auto presenter = screen->presented_ ? screen : screen->presenting_.lock();
    if (!presenter) {
        return;
    }
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto presented = presenter->presented_; presented; presented = presented->presented_) {
        chain.push_back(presented);
    }

    std::vector<std::pair<std::shared_ptr<UIViewController>, std::uint64_t>> leaving;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> lowestInWindow;
    // Walks the chain from the top down, so lowestInWindow ends as the lowest chain member whose
    // view is in a window. Only members that are appearing get a disappearance.
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const auto& presented = *link;
        if (presented->isAppearing()) {
            leaving.emplace_back(presented, presented->beginAppearanceTransition(false, animated));
        }
        if (presented->view_ && presented->view_->window()) {
            window = presented->view_->window();
            lowestInWindow = presented->view_;
        }
    }
    const auto presenterView = presenter->view();
    // Restores a presenter view that a full-screen presentation removed, putting it beneath the
    // chain's views.
    if (window && !presenterView->window()) {
        window->insertSubviewBelowSubview(presenterView, lowestInWindow.get());
    }
    const std::uint64_t presenterToken = presenter->beginAppearanceTransition(true, animated);
    // Every chain member loses its view from the window and both links, so none keeps a place.
    for (const auto& presented : chain) {
        if (presented->view_ && window && presented->view_->superview() == window) {
            presented->view_->removeFromSuperview();
        }
        presented->presenting_.reset();
        presented->presented_.reset();
    }
    presenter->presented_.reset();

    finishTransition(animated, [presenter, chain = std::move(chain), leaving = std::move(leaving), presenterToken,
                                completion = std::move(completion)] {
        // Ends the leaving controllers first, then the presenter that reappears.
        for (const auto& [presented, token] : leaving) {
            presented->endAppearanceTransition(token);
        }
        presenter->endAppearanceTransition(presenterToken);
        if (completion) {
            completion();
        }
    });
}

// With no navigation controller, this dismisses whatever this controller presents or its own
// presentation. The root of a navigation stack dismisses the whole navigation controller, and any
// other controller is popped.
void UIViewController::leave() {
    const auto navigation = navigationController();
    if (!navigation) {
        dismissViewControllerAnimated(true);
    } else if (navigation->viewControllers().front().get() == this) {
        navigation->dismissViewControllerAnimated(true);
    } else {
        navigation->popViewControllerAnimated(true);
    }
}

// The base knows no outlets and no actions, and answers no for every name.
OutletBinding UIViewController::bindOutlet(std::string_view, const std::shared_ptr<UIView>&) {
    return OutletBinding::UnknownOutlet;
}

bool UIViewController::respondsToAction(std::string_view) const { return false; }

bool UIViewController::performAction(std::string_view, NSObject&, const UIEvent*) { return false; }

// The view's superview, for example the window for a root controller, or null before the view
// loads.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    return view_ ? std::static_pointer_cast<UIResponder>(view_->superview()) : nullptr;
}

void UIViewController::didBecomeRootViewController(UIWindow& window) {
    // A hidden window shows its root later, through rootWindowDidBecomeVisible.
    if (!window.isHidden()) {
        rootWindowDidBecomeVisible(window);
    }
}

void UIViewController::rootWindowDidBecomeVisible(UIWindow& window) {
    const auto rootView = view();
    rootView->setFrame(window.bounds());
    rootView->layoutIfNeeded();
    // Index 0 keeps the root view behind any presented views.
    window.insertSubviewAtIndex(rootView, 0);
    // Not animated, so the pair ends at once and viewWillAppear and viewDidAppear both run here.
    endAppearanceTransition(beginAppearanceTransition(true, false));
}

void UIViewController::didStopBeingRootViewController(UIWindow& window) {
    // Acts only when the view sits directly in that window.
    if (!view_ || view_->superview().get() != &window) {
        return;
    }
    const std::uint64_t token = beginAppearanceTransition(false, false);
    view_->removeFromSuperview();
    endAppearanceTransition(token);
}

std::uint64_t UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Asking for the current direction again runs no callbacks and returns the current token, so
    // ending with that token still completes the transition in flight.
    if (isAppearing() == appearing) {
        return appearanceToken_;
    }
    // Loads the view before viewWillAppear can use it.
    view();
    appearance_ = appearing ? Appearance::Appearing : Appearance::Disappearing;
    appearanceAnimated_ = animated;
    // For example, begin(true) returns 1 and then begin(false) returns 2. end(1) is then ignored,
    // and end(2) finishes the disappearance.
    const std::uint64_t token = ++appearanceToken_;
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    if (const auto child = appearanceChild()) {
        child->beginAppearanceTransition(appearing, animated);
    }
    return token;
}

void UIViewController::endAppearanceTransition(std::uint64_t token) {
    if (token != appearanceToken_) {
        return;
    }
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (const auto child = appearanceChild()) {
        // The child ends with its own latest token, which matches the begin forwarded to it.
        child->endAppearanceTransition(child->appearanceToken_);
    }
}

void UIViewController::finishTransition(bool animated, std::function<void()> completion) {
    // Without animation the completion runs before this returns, so presentation and dismissal
    // finish synchronously.
    if (animated) {
        RunLoop::main().scheduleTimer(kTransitionDuration, std::move(completion));
    } else {
        completion();
    }
}

}  // namespace platform

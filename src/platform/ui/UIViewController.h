#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/ActionTarget.h"
#include "platform/ui/OutletTable.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"

namespace platform {

class UINavigationController;
class UIWindow;

enum class UIModalPresentationStyle {
    // The presented screen's view covers the window; the presenter's view leaves the window and the
    // presenter disappears.
    FullScreen,
    // The presented screen's view covers the window, the presenter's view stays beneath it and the
    // presenter gets no appearance calls (alerts).
    OverFullScreen,
};

// A screen: it owns a view tree, loaded on first use, and is told when that view comes into the
// window and leaves it. Screens are shared objects: create them with std::make_shared.
//
// Ownership: a window owns its root screen, a navigation controller its stack, a presenter the
// screen it presents. Parents and presenters are weak.
//
// Transitions: the model changes at once (stacks, presented screens, which views are in the
// window); will-appear and will-disappear are called at once; an animated transition calls
// did-appear, did-disappear and its completion kTransitionDuration later on the main run loop, a
// non-animated one at once. The leaving screen's will/did step comes before the coming screen's.
//
// Actions: a screen is the target of the actions its layout file names; it answers them through
// its one ActionTable (performAction) and says which it knows (respondsToAction).
class UIViewController : public UIResponder,
                         public ActionTarget,
                         public std::enable_shared_from_this<UIViewController> {
public:
    using WillAppearHook = std::function<void(UIViewController&)>;
    static constexpr double kTransitionDuration = 0.35;

    UIViewController();
    ~UIViewController() override;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    std::string_view className() const override { return "UIViewController"; }

    // The view: loaded on first access (loadView, then viewDidLoad once).
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Makes `view` the screen's view without loading (no viewDidLoad).
    void setView(std::shared_ptr<UIView> view);

    // The name of the screen's layout file ("<name>.json" in a "layouts" folder of the main
    // bundle); empty for a screen that builds its view in code. By convention the class name.
    virtual std::string_view layoutName() const { return {}; }

    // Appearance steps. The base will-appear step ends by calling the will-appear hook.
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Whether the screen's view is in the window (from will-appear until will-disappear).
    bool isAppearing() const;

    // Appearance bookkeeping, for containers that show a screen's view themselves: begin calls the
    // will-step (and that of the screen's appearance child) unless the screen already is in that
    // state; end calls the matching did-step unless another transition began in between (the token
    // from begin says which transition ends).
    std::uint64_t beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition(std::uint64_t token);

    // The hook the base will-appear step calls last, with the screen (its className() names the
    // most derived class). Only the first installation holds; answers whether this one did.
    static bool installWillAppearHook(WillAppearHook hook);
    static void removeWillAppearHook();

    const std::string& title() const { return navigationItem_.title(); }
    // Also the navigation item's title.
    void setTitle(std::string title);
    UINavigationItem& navigationItem() { return navigationItem_; }

    // The navigation controller whose stack holds the screen (also while it is being popped).
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }

    // Presents `controller` from the outermost screen around this one (its navigation controller,
    // when it has one). Nothing happens, apart from a system-log line, when that screen already
    // presents another, is not in a window, or `controller` is already shown somewhere.
    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the screen presented from this one (and everything that one presented), or, when
    // this one presents nothing, this one itself. Without either nothing happens, not even the
    // completion.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // Of the outermost screen around this one.
    std::shared_ptr<UIViewController> presentingViewController() const;
    std::shared_ptr<UIViewController> presentedViewController() const;
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // The app's way of leaving a screen, animated: a screen without a navigation controller
    // dismisses itself, the root of a navigation stack dismisses the whole stack, any other screen
    // is popped.
    void leave();

    // The layout loader's questions. The defaults know no outlet and no action.
    virtual OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<UIView>& view);
    virtual bool respondsToAction(std::string_view selector) const;
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override;

    // The root view's next responder is its screen; a screen's next is its view's superview.
    std::shared_ptr<UIResponder> nextResponder() const override;

    void didBecomeRootViewController(UIWindow& window) override;
    void didStopBeingRootViewController(UIWindow& window) override;
    void rootWindowDidBecomeVisible(UIWindow& window) override;

protected:
    // Makes the view: from the layout file when the screen names one (a plain view when it cannot
    // be loaded), else a plain view of the main screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad();

    // The screen whose appearance follows this one's (a navigation controller's top screen).
    virtual std::shared_ptr<UIViewController> appearanceChild() const { return nullptr; }

    // Ends the transitions now or after kTransitionDuration, then runs `completion`.
    static void finishTransition(bool animated, std::function<void()> completion);

private:
    friend class UINavigationController;

    void setParent(const std::shared_ptr<UIViewController>& parent) { parent_ = parent; }

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    std::shared_ptr<UIViewController> outermost();
    std::shared_ptr<const UIViewController> outermost() const;

    std::shared_ptr<UIView> view_;
    UINavigationItem navigationItem_;
    std::weak_ptr<UIViewController> parent_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIViewController> presented_;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    std::uint64_t appearanceToken_ = 0;
};

}  // namespace platform

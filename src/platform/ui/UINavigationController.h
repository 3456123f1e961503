#pragma once

#include <memory>
#include <vector>

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

namespace platform {

// A stack of screens, the top one shown. Its view holds a content area that fills it, showing the
// top screen's view, and the navigation bar on top of that, below the status bar while the status
// bar shows (screens lay their views out under the bar, as the platform does by default).
//
// Pushing and popping follow UIViewController's transition rules; the stack changes at once. A
// custom push animation is a layer transition record added to the navigation controller's view's
// layer before a non-animated push.
class UINavigationController : public UIViewController {
public:
    static std::shared_ptr<UINavigationController> initWithRootViewController(std::shared_ptr<UIViewController> root);

    std::string_view className() const override { return "UINavigationController"; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<UIViewController> topViewController() const;

    // A screen that already has a place (in a stack, presented, or showing) is refused with a
    // system-log line.
    void pushViewController(std::shared_ptr<UIViewController> controller, bool animated);
    // Nothing (and no change) when the stack holds the root only.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    // The screens taken off, bottom first.
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);

    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    // Takes effect at once, animated or not.
    void setNavigationBarHidden(bool hidden, bool animated);
    std::shared_ptr<UINavigationBar> navigationBar();

    // The back control's action ("popViewControllerAnimated:").
    bool respondsToAction(std::string_view selector) const override;
    bool performAction(std::string_view selector, NSObject& sender, const UIEvent* event) override;

    // Lays out again every navigation controller's view in `tree` (after the status bar changed).
    static void relayoutForStatusBar(UIView& tree);

protected:
    void loadView() override;
    std::shared_ptr<UIViewController> appearanceChild() const override { return topViewController(); }

private:
    class ContainerView;

    void replaceTop(const std::shared_ptr<UIViewController>& leaving, const std::shared_ptr<UIViewController>& coming,
                    bool animated, std::vector<std::shared_ptr<UIViewController>> detached);
    void refreshNavigationBar();
    void layoutContent();

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> navigationBar_;
    std::shared_ptr<UIView> contentView_;
    bool navigationBarHidden_ = false;
};

}  // namespace platform

#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NSObject.h"

namespace platform {

class UIEvent;
class UITouch;
class UIWindow;

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

// An object in the chain that touches travel along: a view passes the touches it does not handle to
// its next responder (the screen whose root view it is, else its superview).
class UIResponder : public NSObject {
public:
    std::string_view className() const override { return "UIResponder"; }

    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    // By default each passes the touches on to the next responder.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);

    // Called by UIWindow::setRootViewController on the screen that becomes, or stops being, the
    // window's root: the screens layer puts its view into the window, or takes it out, here.
    virtual void didBecomeRootViewController(UIWindow& window);
    virtual void didStopBeingRootViewController(UIWindow& window);
    // Called by UIWindow::makeKeyAndVisible on its root screen when the window was hidden: a root
    // screen set while the window was hidden appears now.
    virtual void rootWindowDidBecomeVisible(UIWindow& window);
};

}  // namespace platform

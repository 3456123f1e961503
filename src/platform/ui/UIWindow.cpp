/*
 * Makes a view the root of a window, tracks a single key window for the whole process, and tells
 * the root view controller when it is swapped or when a hidden window is first shown.
 */
#include "platform/ui/UIWindow.h"

#include <utility>

#include "platform/ui/UIScreen.h"

namespace platform {

namespace {

std::weak_ptr<UIWindow>& keyWindowSlot() {
    // Weak, so being key does not keep a window alive; once the window is destroyed, keyWindow()
    // gives null.
    static std::weak_ptr<UIWindow> slot;
    return slot;
}

}  // namespace

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}

UIWindow::UIWindow(Rect frame) : UIView(frame) { setHidden(true); }

// Empty while the window is being made (before a shared pointer owns it).
std::shared_ptr<UIWindow> UIWindow::window() const {
    return std::const_pointer_cast<UIWindow>(std::static_pointer_cast<const UIWindow>(weak_from_this().lock()));
}

void UIWindow::makeKeyAndVisible() {
    // Read before showing, so the controller hears only of a hidden-to-shown change; a second call
    // sends nothing.
    const bool wasHidden = isHidden();
    makeKeyWindow();
    setHidden(false);
    if (wasHidden && rootViewController_) {
        rootViewController_->rootWindowDidBecomeVisible(*this);
    }
}

// While no shared pointer owns the window, window() is empty and this clears the key window
// instead.
void UIWindow::makeKeyWindow() { keyWindowSlot() = window(); }

bool UIWindow::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<UIWindow> UIWindow::keyWindow() { return keyWindowSlot().lock(); }

void UIWindow::setRootViewController(std::shared_ptr<UIResponder> controller) {
    if (controller == rootViewController_) {
        return;
    }
    // The new controller is already in place when the old one is told it stopped being root.
    const auto previous = std::exchange(rootViewController_, std::move(controller));
    if (previous) {
        previous->didStopBeingRootViewController(*this);
    }
    if (rootViewController_) {
        rootViewController_->didBecomeRootViewController(*this);
    }
    setNeedsDisplay();
}

}  // namespace platform

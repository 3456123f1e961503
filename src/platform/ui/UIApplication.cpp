/*
 * Holds the single application object, runs its life-cycle state machine with the delegate's
 * callbacks, and hands addresses that have a valid scheme to a replaceable opener. The state moves
 * one step at a time between Background, Inactive and Active. becomeActive and enterBackground
 * first take the step in between, so the delegate sees each change in order. runApplication
 * installs the delegate and reports the launch. terminateApplication saves storage, takes down the
 * screens and waits for background work, in a fixed order.
 */
#include "platform/ui/UIApplication.h"

#include <cctype>
#include <utility>

#include "platform/image/PhotoAlbum.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/ProgramLauncher.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

// A scheme: a letter, then letters, digits, "+", "-" or ".", then ":". It also keeps an address
// from reaching the opener as something that looks like an option.
bool hasScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0) {
        return false;
    }
    // Checks the characters between the first one and the colon: "a+b.c-d:x" passes, "my app:x"
    // fails at the space.
    for (std::size_t index = 1; index < colon; ++index) {
        const auto character = static_cast<unsigned char>(url[index]);
        if (std::isalnum(character) == 0 && character != '+' && character != '-' && character != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace

UIApplication::UIApplication() : opener_(openWithDesktop) {}

UIApplication& UIApplication::sharedApplication() {
    // A function-local static, built on the first call; the language makes that first construction
    // thread-safe.
    static UIApplication application;
    return application;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const { return UIWindow::keyWindow(); }

void UIApplication::setStatusBarHidden(bool hidden, UIStatusBarAnimation animation) {
    // The animation is stored even when the hidden flag does not change.
    statusBarAnimation_ = animation;
    if (statusBarHidden_ == hidden) {
        return;
    }
    statusBarHidden_ = hidden;
    if (const auto window = keyWindow()) {
        // The status bar's height is gained or lost, so the navigation bars of the window move at
        // once.
        UINavigationController::relayoutForStatusBar(*window);
        window->setNeedsDisplay();
    }
}

void UIApplication::becomeActive() {
    // From Background this first steps to Inactive (willEnterForeground). From Active nothing
    // happens and no callback runs.
    enterForeground();
    if (state_ == UIApplicationState::Inactive) {
        state_ = UIApplicationState::Active;
        if (delegate_) {
            delegate_->didBecomeActive(*this);
        }
    }
}

void UIApplication::resignActive() {
    // Only an Active app moves; Inactive or Background stay as they are, with no callback.
    if (state_ == UIApplicationState::Active) {
        state_ = UIApplicationState::Inactive;
        if (delegate_) {
            delegate_->willResignActive(*this);
        }
    }
}

void UIApplication::enterBackground() {
    // From Active it passes through Inactive (willResignActive) before Background. From Background
    // nothing is called.
    resignActive();
    if (state_ == UIApplicationState::Inactive) {
        state_ = UIApplicationState::Background;
        if (delegate_) {
            delegate_->didEnterBackground(*this);
        }
    }
}

void UIApplication::enterForeground() {
    if (state_ == UIApplicationState::Background) {
        state_ = UIApplicationState::Inactive;
        if (delegate_) {
            delegate_->willEnterForeground(*this);
        }
    }
}

bool UIApplication::canOpenURL(const std::string& url) const { return hasScheme(url); }

// Short-circuits, so the opener never sees an address without a scheme.
bool UIApplication::openURL(const std::string& url) { return canOpenURL(url) && opener_(url); }

// An empty function puts back the default, so opener_ is never empty when openURL calls it.
void UIApplication::setURLOpener(URLOpener opener) { opener_ = opener ? std::move(opener) : URLOpener(openWithDesktop); }

bool runApplication(std::shared_ptr<UIApplicationDelegate> delegate, const Map& launchOptions) {
    UIApplication& application = UIApplication::sharedApplication();
    application.setDelegate(std::move(delegate));
    // Sets Inactive whatever the state was before.
    application.state_ = UIApplicationState::Inactive;
    const auto& installed = application.delegate();
    // With no delegate, the launch counts as successful.
    return installed == nullptr || installed->didFinishLaunchingWithOptions(application, launchOptions);
}

void terminateApplication() {
    UIApplication& application = UIApplication::sharedApplication();
    if (const auto& delegate = application.delegate()) {
        delegate->willTerminate(application);
    }
    // Saving happens before the screens are taken down.
    UserDefaults::standard().synchronize();
    PhotoAlbum::shared().waitUntilWritten();
    // The screens leave the window now, stopping what their threads still do (a camera, a face
    // finder) while every library is there, rather than during the process's own teardown.
    if (const auto window = application.keyWindow()) {
        if (const auto root = std::dynamic_pointer_cast<UIViewController>(window->rootViewController())) {
            root->dismissViewControllerAnimated(false);
        }
        window->setRootViewController(nullptr);
    }
    // The background tasks end while the process's statics they use are all there.
    DispatchQueue::global().waitUntilIdle();
    // Runs only after the global queue is idle, so no background task can still post to the main
    // loop.
    RunLoop::main().reset();
}

}  // namespace platform

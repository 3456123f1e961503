#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/NSObject.h"
#include "platform/values/Value.h"

namespace platform {

class UIApplication;
class UIWindow;

// The app's answers to the process's life. Every callback runs on the main thread.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(UIApplication&, [[maybe_unused]] const Map& launchOptions) {
        return true;
    }
    // An address another app asks this one to open; answers whether it was handled.
    virtual bool handleOpenURL(UIApplication&, [[maybe_unused]] const std::string& url) { return false; }
    virtual bool openURL(UIApplication&, [[maybe_unused]] const std::string& url,
                         [[maybe_unused]] const std::string& sourceApplication, [[maybe_unused]] const Value& annotation) {
        return false;
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                  [[maybe_unused]] const Bytes& deviceToken) {}
    virtual void didReceiveRemoteNotification(UIApplication&, [[maybe_unused]] const Map& userInfo) {}
    virtual void willResignActive(UIApplication&) {}
    virtual void didEnterBackground(UIApplication&) {}
    virtual void willEnterForeground(UIApplication&) {}
    virtual void didBecomeActive(UIApplication&) {}
    virtual void willTerminate(UIApplication&) {}
};

enum class UIStatusBarAnimation { None, Fade, Slide };

// Where the app stands in its life: on screen and taking input, on screen without input (another
// window has the focus), or off screen (minimised or hidden).
enum class UIApplicationState { Active, Inactive, Background };

// The one application object: its delegate, the status bar and the door to other apps.
class UIApplication : public NSObject {
public:
    static constexpr double kStatusBarHeight = 20;

    // Hands an address to the desktop; answers whether it was handed over.
    using URLOpener = std::function<bool(const std::string& url)>;

    static UIApplication& sharedApplication();

    std::string_view className() const override { return "UIApplication"; }

    // The application object keeps its delegate for the life of the process.
    const std::shared_ptr<UIApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<UIWindow> keyWindow() const;

    bool isStatusBarHidden() const { return statusBarHidden_; }
    // Takes effect at once (navigation bars move at once); the animation is kept for the renderer.
    void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation = UIStatusBarAnimation::None);
    UIStatusBarAnimation statusBarAnimation() const { return statusBarAnimation_; }

    // The host tells the application what becomes of its window; each step tells the delegate only
    // what changed, in the order the app expects: becoming active from the background first enters
    // the foreground, entering the background from active first resigns active. Asking for the
    // state the app is already in tells nothing. The app starts inactive, until the host makes it
    // active after the launch.
    UIApplicationState applicationState() const { return state_; }
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();

    // Only addresses with a scheme ("https:", "mailto:"…) are handed to the opener.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    // A null opener puts back the default one, which runs `xdg-open <url>` without a shell.
    void setURLOpener(URLOpener opener);

private:
    friend bool runApplication(std::shared_ptr<UIApplicationDelegate> delegate, const Map& launchOptions);

    UIApplication();

    std::shared_ptr<UIApplicationDelegate> delegate_;
    UIApplicationState state_ = UIApplicationState::Inactive;
    bool statusBarHidden_ = false;
    UIStatusBarAnimation statusBarAnimation_ = UIStatusBarAnimation::None;
    URLOpener opener_;
};

// The process entry's hand-over: makes `delegate` the application's delegate and tells it the app
// has launched; answers what it answers. The desktop host then runs the main loop.
bool runApplication(std::shared_ptr<UIApplicationDelegate> delegate, const Map& launchOptions = {});

// The end of the process: tells the delegate the app is about to terminate, then writes the user
// defaults that still wait for their delayed write and lets the photo album finish its writes, so no
// change made just before is lost; then takes the screens off the key window (presented ones first)
// and drops the work the main run loop still holds, so that the app's own threads end before the
// process does.
void terminateApplication();

}  // namespace platform

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "modules/DesktopMediaModule.h"
#include "platform/host/HostOptions.h"
#include "platform/host/MouseTouches.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/UIWindow.h"

namespace platform {

class SdlWindow;

// The process's side of the app on a desktop: runs the main run loop, shows the key window in a
// desktop window (or nothing, headless), turns the mouse into touches and draws again whenever
// the key window's display version changed or the last picture has changed with time (an
// animation, a spinning indicator, the status bar's clock).
class DesktopHost {
public:
    // How long a screenshot waits at most for the app to settle, in real seconds.
    static constexpr double kSettleLimit = 3;

    explicit DesktopHost(HostOptions options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    const HostOptions& options() const { return options_; }

    // Opens the desktop window of the screen's size in pixels; false, with a reason, without a
    // display.
    bool openWindow(std::string& error);
    // One turn of the windowed loop: waits up to `waitMilliseconds` for desktop events (while the
    // network is at work, a few milliseconds on the run loop's own wait) and handles them, runs the
    // main run loop's due work, draws when needed. False once the desktop window was closed.
    bool step(int waitMilliseconds);
    // Turns until the window is closed.
    void runWindowed();
    // Runs the main run loop until the process is asked to stop (SIGINT, SIGTERM).
    void runHeadless();

    // Runs the main run loop until no work is pending and no animation is in flight (at most
    // kSettleLimit), then writes the key window as a PNG. False, with a reason, without a key window or when the file cannot
    // be written.
    bool writeScreenshot(const std::string& path, std::string& error);

    int framesPresented() const { return framesPresented_; }

private:
    void handle(const DesktopEvent& event);
    Point pointOf(int x, int y) const;
    void presentIfNeeded();

    HostOptions options_;
    Renderer renderer_;
    std::unique_ptr<SdlWindow> window_;
    MouseTouches mouse_;
    bool closed_ = false;
    std::weak_ptr<UIWindow> lastDrawnWindow_;
    std::optional<std::uint64_t> lastDrawnVersion_;
    TimePoint lastDrawnAt_ = 0;
    int framesPresented_ = 0;
};

// The desktop program's body: reads the host options (printing help or an error), points the
// platform at them, opens the desktop window unless headless, calls `launchApp` to make the app's
// window, makes the app active, then runs until the window is closed (or the process is stopped, headless), or writes
// the screenshot and returns. Answers the process's exit status.
int runDesktopHost(int argc, char** argv, const std::function<void()>& launchApp);

}  // namespace platform

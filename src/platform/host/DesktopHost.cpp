#include "platform/host/DesktopHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/host/SdlWindow.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIApplication.h"

namespace platform {
namespace {

constexpr int kIdleWaitMilliseconds = 10;
constexpr int kFrameMilliseconds = 16;
// How often desktop events are looked at while the loop waits on the network instead.
constexpr int kInputWhileNetworkMilliseconds = 4;
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int pixels(double points, double scale) { return static_cast<int>(std::ceil(points * scale - 1e-6)); }

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested = true; }

std::string windowTitle() {
    const std::string name = Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    return name.empty() ? "App" : name;
}

}  // namespace

DesktopHost::DesktopHost(HostOptions options) : options_(std::move(options)) {}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::openWindow(std::string& error) {
    window_ = SdlWindow::open(windowTitle(), pixels(options_.screenSize.width, options_.scale),
                              pixels(options_.screenSize.height, options_.scale), error);
    return window_ != nullptr;
}

Point DesktopHost::pointOf(int x, int y) const {
    return {x * options_.screenSize.width / window_->width(), y * options_.screenSize.height / window_->height()};
}

void DesktopHost::handle(const DesktopEvent& event) {
    UIApplication& application = UIApplication::sharedApplication();
    const auto keyWindow = UIWindow::keyWindow();
    switch (event.kind) {
    case DesktopEventKind::Quit:
        closed_ = true;
        return;
    // The desktop window's life is the app's: the focus makes it active, minimising sends it to
    // the background, restoring brings it back.
    case DesktopEventKind::Exposed:
        lastDrawnVersion_.reset();
        return;
    case DesktopEventKind::FocusGained:
        application.becomeActive();
        return;
    case DesktopEventKind::FocusLost:
        application.resignActive();
        return;
    case DesktopEventKind::Hidden:
        application.enterBackground();
        return;
    case DesktopEventKind::Shown:
        application.enterForeground();
        return;
    case DesktopEventKind::Press:
        if (keyWindow) {
            mouse_.press(*keyWindow, pointOf(event.x, event.y), event.control);
        }
        return;
    case DesktopEventKind::Drag:
        if (keyWindow) {
            mouse_.drag(*keyWindow, pointOf(event.x, event.y));
        }
        return;
    case DesktopEventKind::Release:
        if (keyWindow) {
            mouse_.release(*keyWindow, pointOf(event.x, event.y));
        }
        return;
    case DesktopEventKind::Wheel:
        if (keyWindow) {
            mouse_.wheel(*keyWindow, pointOf(event.x, event.y), event.clicks, event.shift);
        }
        return;
    case DesktopEventKind::Other:
        return;
    }
}

// Laying the tree out while drawing may itself count as a change, so the version is read after.
void DesktopHost::presentIfNeeded() {
    const auto keyWindow = UIWindow::keyWindow();
    const bool sameWindow = keyWindow == lastDrawnWindow_.lock() && keyWindow != nullptr;
    const bool stale = !sameWindow || lastDrawnVersion_ != keyWindow->displayVersion() ||
                       now() - lastDrawnAt_ >= renderer_.secondsUntilChange();
    if (!stale) {
        return;
    }
    if (keyWindow) {
        window_->present(renderer_.render(*keyWindow, options_.scale));
        lastDrawnVersion_ = keyWindow->displayVersion();
    } else {
        window_->present(RenderSurface(window_->width(), window_->height()));
        lastDrawnVersion_.reset();
    }
    lastDrawnWindow_ = keyWindow;
    lastDrawnAt_ = now();
    ++framesPresented_;
}

bool DesktopHost::step(int waitMilliseconds) {
    if (!window_ || closed_) {
        return false;
    }
    const auto handler = [this](const DesktopEvent& event) { handle(event); };
    // The network is driven from the run loop's own wait, on its sockets: while it is at work the
    // loop waits there, and desktop events are looked at every few milliseconds.
    if (waitMilliseconds > 0 && RunLoop::main().sourcesAreWaiting()) {
        RunLoop::main().runUntil([] { return false; },
                                 std::min(waitMilliseconds, kInputWhileNetworkMilliseconds) / 1000.0);
        window_->pumpEvents(0, handler);
    } else {
        window_->pumpEvents(waitMilliseconds, handler);
    }
    RunLoop::main().runUntilIdle();
    if (!closed_) {
        presentIfNeeded();
    }
    return !closed_;
}

// While an animation runs the loop turns once a frame; otherwise it polls for work from other
// threads, which the run loop cannot wake it for while it waits for desktop events.
void DesktopHost::runWindowed() {
    while (step(renderer_.secondsUntilChange() == 0 ? kFrameMilliseconds : kIdleWaitMilliseconds)) {
    }
}

void DesktopHost::runHeadless() {
    stopRequested = false;
    const auto previousInterrupt = std::signal(SIGINT, requestStop);
    const auto previousTerminate = std::signal(SIGTERM, requestStop);
    while (!RunLoop::main().runUntil([] { return stopRequested.load(); }, 60)) {
    }
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
}

bool DesktopHost::writeScreenshot(const std::string& path, std::string& error) {
    const double deadline = secondsNow() + kSettleLimit;
    while (true) {
        RunLoop::main().runUntilIdle();
        const auto keyWindow = UIWindow::keyWindow();
        if (keyWindow) {
            renderer_.render(*keyWindow, options_.scale);
        }
        const bool busy = renderer_.secondsUntilChange() == 0 || RunLoop::main().hasPendingWork();
        if (!busy || secondsNow() >= deadline) {
            break;
        }
        RunLoop::main().runUntil([] { return false; }, kFrameMilliseconds / 1000.0);
    }
    const auto keyWindow = UIWindow::keyWindow();
    if (!keyWindow) {
        error = "the app shows no window";
        return false;
    }
    const auto png = renderer_.render(*keyWindow, options_.scale).toPNG();
    if (!png || !writeFileAtomically(path, *png)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

int runDesktopHost(int argc, char** argv, const std::function<void()>& launchApp) {
    const std::string program = argc > 0 ? argv[0] : "velorin";
    const auto parsed = parseHostOptions(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (const auto* failure = std::get_if<HostOptionsError>(&parsed)) {
        std::fprintf(stderr, "%s: %s (see --help)\n", program.c_str(), failure->message.c_str());
        return 2;
    }
    const HostOptions& options = std::get<HostOptions>(parsed);
    if (options.showHelp) {
        std::fputs(hostOptionsHelp(program).c_str(), stdout);
        return 0;
    }
    applyHostOptions(options);
    DesktopHost host(options);
    const bool windowed = !options.headless && !options.screenshotPath;
    std::string error;
    if (windowed && !host.openWindow(error)) {
        std::fprintf(stderr, "%s: cannot open a window (%s); try --headless\n", program.c_str(), error.c_str());
        return 1;
    }
    launchApp();
    // A launched app is on screen and takes input, as after a launch on the phone; the window's
    // focus and minimising take it from there.
    UIApplication::sharedApplication().becomeActive();
    if (options.screenshotPath) {
        if (!host.writeScreenshot(*options.screenshotPath, error)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 1;
        }
        return 0;
    }
    if (windowed) {
        host.runWindowed();
    } else {
        host.runHeadless();
    }
    return 0;
}

}  // namespace platform

/*
 * Forwards each window operation to a function looked up by name in a desktop media module, which
 * a function-local static loads on first use. open tells a module that cannot be loaded apart from
 * a window the module refuses to make, whose reason arrives in a 256-byte buffer. present and
 * pumpEvents look their functions up once and keep the pointers, while the destructor and id look
 * theirs up on every call.
 */
#include "platform/host/SdlWindow.h"

#include "platform/runtime/LoadableModule.h"

namespace platform {
namespace {

LoadableModule& windowModule() {
    static LoadableModule module(VELORIN_DESKTOP_MEDIA_MODULE, "show the desktop window");
    return module;
}

template <class Entry>
Entry* entry(const char* name) {
    return windowModule().function<Entry>(name);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height, std::string& error) {
    auto* const openWindow = entry<decltype(velorinOpenWindow)>("velorinOpenWindow");
    if (openWindow == nullptr) {
        error = "the desktop window's module cannot be loaded";
        return nullptr;
    }
    char reason[256] = "";
    void* window = openWindow(title.c_str(), width, height, reason, sizeof reason);
    if (window == nullptr) {
        error = reason;
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, width, height));
}

SdlWindow::~SdlWindow() {
    entry<decltype(velorinCloseWindow)>("velorinCloseWindow")(window_);
}

std::uint32_t SdlWindow::id() const {
    return entry<decltype(velorinWindowId)>("velorinWindowId")(window_);
}

void SdlWindow::present(const RenderSurface& frame) {
    static auto* const presentFrame = entry<decltype(velorinPresentFrame)>("velorinPresentFrame");
    // An invalid frame is skipped, leaving the window's last picture in place.
    if (frame.isValid()) {
        presentFrame(window_, frame.data(), frame.width(), frame.height(), frame.stride());
    }
}

void SdlWindow::pumpEvents(int waitMilliseconds, const std::function<void(const DesktopEvent&)>& handle) {
    static auto* const nextEvent = entry<decltype(velorinNextDesktopEvent)>("velorinNextDesktopEvent");
    DesktopEvent event;
    if (!nextEvent(waitMilliseconds, &event)) {
        return;
    }
    // The first event may have waited; the rest are read with -1 as the wait until nextEvent
    // reports none.
    do {
        handle(event);
    } while (nextEvent(-1, &event));
}

}  // namespace platform

/*
 * Opens an SDL window, copies caller frames onto its surface and turns SDL events into the
 * module's own DesktopEvent. Each window open initialises the video subsystem and each close quits
 * it; SDL counts these, so opens and closes must pair. Events are fetched on the caller's thread
 * and translated right away.
 */
#include <SDL.h>

#include "modules/DesktopMediaModule.h"
#include "modules/desktop_media/SdlError.h"

namespace platform {
namespace {

DesktopEventKind windowEventKind(Uint8 windowEvent) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_EXPOSED:
        return DesktopEventKind::Exposed;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return DesktopEventKind::FocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return DesktopEventKind::FocusLost;
    // Minimised counts as Hidden and restored as Shown, so the app sees only two visibility
    // states.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        return DesktopEventKind::Hidden;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        return DesktopEventKind::Shown;
    default:
        return DesktopEventKind::Other;
    }
}

// The modifier keys and the wheel's pointer are read as the event is handed over, as the event
// is handled right after.
DesktopEvent translated(const SDL_Event& event) {
    DesktopEvent desktop;
    switch (event.type) {
    case SDL_QUIT:
        desktop.kind = DesktopEventKind::Quit;
        break;
    case SDL_WINDOWEVENT:
        desktop.kind = windowEventKind(event.window.event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Other buttons leave the kind Other. Control is read only for left presses and releases,
        // and shift only for the wheel.
        if (event.button.button == SDL_BUTTON_LEFT) {
            desktop.kind = event.type == SDL_MOUSEBUTTONDOWN ? DesktopEventKind::Press : DesktopEventKind::Release;
            desktop.x = event.button.x;
            desktop.y = event.button.y;
            desktop.control = (SDL_GetModState() & KMOD_CTRL) != 0;
        }
        break;
    case SDL_MOUSEMOTION:
        // Every motion event becomes a Drag; the button state is not checked.
        desktop.kind = DesktopEventKind::Drag;
        desktop.x = event.motion.x;
        desktop.y = event.motion.y;
        break;
    case SDL_MOUSEWHEEL:
        desktop.kind = DesktopEventKind::Wheel;
        // The wheel event carries no position here, so the pointer's current position in the
        // focused window is read.
        SDL_GetMouseState(&desktop.x, &desktop.y);
        // A flipped direction is negated so that positive always means away from the user.
        desktop.clicks = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        desktop.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        break;
    default:
        break;
    }
    return desktop;
}

}  // namespace
}  // namespace platform

void* velorinOpenWindow(const char* title, int width, int height, char* error, std::size_t errorSize) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        platform::copySdlError(error, errorSize);
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == nullptr) {
        platform::copySdlError(error, errorSize);
        // When the window fails, the init above is undone so the subsystem's count stays balanced,
        // and the null window is returned.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return window;
}

void velorinCloseWindow(void* window) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    // This balances the init done in velorinOpenWindow.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t velorinWindowId(void* window) {
    return SDL_GetWindowID(static_cast<SDL_Window*>(window));
}

void velorinPresentFrame(void* window, const unsigned char* pixels, int width, int height, int stride) {
    auto* sdlWindow = static_cast<SDL_Window*>(window);
    // The surface belongs to the window, so it is not freed here.
    SDL_Surface* target = SDL_GetWindowSurface(sdlWindow);
    if (target == nullptr) {
        return;
    }
    // SDL wraps the caller's pixels without copying them; the const_cast is needed because the API
    // takes non-const memory, and the blit only reads from it.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(pixels), width, height, 32,
                                                             stride, SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) {
        return;
    }
    // With blending off, the frame replaces what the window showed instead of being mixed with it
    // by alpha.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    // Same-sized frames take the plain blit; any other size is stretched over the whole window.
    if (source->w == target->w && source->h == target->h) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
    } else {
        SDL_BlitScaled(source, nullptr, target, nullptr);
    }
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(sdlWindow);
}

bool velorinNextDesktopEvent(int waitMilliseconds, platform::DesktopEvent* event) {
    SDL_Event sdlEvent;
    // A negative wait only polls; zero or more waits up to that many milliseconds.
    const int got = waitMilliseconds < 0 ? SDL_PollEvent(&sdlEvent) : SDL_WaitEventTimeout(&sdlEvent, waitMilliseconds);
    if (got == 0) {
        return false;
    }
    *event = platform::translated(sdlEvent);
    return true;
}

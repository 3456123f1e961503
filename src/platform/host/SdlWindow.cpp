#include "platform/host/SdlWindow.h"

#include <SDL.h>

namespace platform {

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, width, height));
}

SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

void SdlWindow::present(const RenderSurface& frame) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr || !frame.isValid()) {
        return;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(frame.data()), frame.width(),
                                                             frame.height(), 32, frame.stride(), SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) {
        return;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (source->w == target->w && source->h == target->h) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
    } else {
        SDL_BlitScaled(source, nullptr, target, nullptr);
    }
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window_);
}

void SdlWindow::pumpEvents(int waitMilliseconds, const std::function<void(const SDL_Event&)>& handle) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMilliseconds) == 0) {
        return;
    }
    do {
        handle(event);
    } while (SDL_PollEvent(&event) != 0);
}

}  // namespace platform

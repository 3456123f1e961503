#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/RenderSurface.h"

union SDL_Event;
struct SDL_Window;

namespace platform {

// A desktop window of a fixed pixel size showing rendered frames, through SDL's window surface
// (software only, so SDL's dummy video driver runs the same code without a display).
class SdlWindow {
public:
    // Nothing, and a reason, when SDL has no display or cannot make the window.
    static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Copies the frame into the window and shows it, stretched when the sizes differ.
    void present(const RenderSurface& frame);

    // Hands every waiting event to `handle`, first waiting up to `waitMilliseconds` for one.
    void pumpEvents(int waitMilliseconds, const std::function<void(const SDL_Event&)>& handle);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t id() const;

private:
    SdlWindow(SDL_Window* window, int width, int height) : window_(window), width_(width), height_(height) {}

    SDL_Window* window_;
    int width_;
    int height_;
};

}  // namespace platform

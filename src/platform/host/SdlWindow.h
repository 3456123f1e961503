#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "modules/DesktopMediaModule.h"
#include "platform/render/RenderSurface.h"

namespace platform {

// A desktop window of a fixed pixel size showing rendered frames, through SDL's window surface
// (software only, so SDL's dummy video driver runs the same code without a display). SDL is opened
// with the first window, in a module of our own: a headless launch never loads it.
class SdlWindow {
public:
    // Nothing, and a reason, when SDL cannot be loaded, has no display or cannot make the window.
    static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Copies the frame into the window and shows it, stretched when the sizes differ.
    void present(const RenderSurface& frame);

    // Hands every waiting event to `handle`, first waiting up to `waitMilliseconds` for one.
    void pumpEvents(int waitMilliseconds, const std::function<void(const DesktopEvent&)>& handle);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t id() const;

private:
    SdlWindow(void* window, int width, int height) : window_(window), width_(width), height_(height) {}

    void* window_;
    int width_;
    int height_;
};

}  // namespace platform

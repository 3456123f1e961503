#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include <opencv2/core/mat.hpp>

#include "platform/render/RenderSurface.h"
#include "platform/ui/UIWindow.h"
#include "platform/values/Value.h"

namespace platform {

class DeviceRegionCache;
class ImageSurfaceCache;
class ShapeCoverageCache;
class TextPainter;
class StatusBarPresenter;

// Draws a window's view tree into an ARGB image at a device scale: the window's frame is the
// image, `scale` device pixels per point, on a black screen. The tree is laid out first, as the
// platform's display pass does. Animations in flight are drawn at the clock's present moment and
// the status bar is drawn over the window while the application shows it.
//
// A renderer keeps its target surface and the pixels of the images it drew between frames, so
// drawing the same screen again costs little; one-off drawings can use renderWindow below.
// Main thread only.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The surface stays valid until the next render.
    const RenderSurface& render(UIWindow& window, double scale);

    // Hands the last frame over; the next render makes a new surface.
    RenderSurface takeSurface() { return std::move(surfaces_[current_]); }

    // How soon the last frame's picture changes with time alone, even if the model does not: 0
    // while an animation is in flight (draw every frame), the time to a spinning indicator's next
    // step or to the status bar clock's next minute; infinity when nothing on it changes by itself.
    double secondsUntilChange() const { return secondsUntilChange_; }
    bool lastFrameMovesWithTime() const { return std::isfinite(secondsUntilChange_); }

private:
    // Two surfaces drawn in turn: the one not being drawn holds the previous frame, whose pixels a
    // layer transition needs as its old content.
    RenderSurface surfaces_[2];
    int current_ = 0;
    std::unique_ptr<ImageSurfaceCache> images_;
    std::unique_ptr<DeviceRegionCache> regions_;
    std::unique_ptr<ShapeCoverageCache> shapes_;
    std::unique_ptr<TextPainter> text_;
    std::unique_ptr<StatusBarPresenter> statusBar_;
    double secondsUntilChange_ = std::numeric_limits<double>::infinity();
};

RenderSurface renderWindow(UIWindow& window, double scale);
// Straight 8-bit RGBA, as UIImage keeps its pixels.
cv::Mat renderWindowToRGBA(UIWindow& window, double scale);
std::optional<Bytes> renderWindowToPNG(UIWindow& window, double scale);

}  // namespace platform

#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include <cairo.h>

#include "platform/render/DeviceRegionCache.h"
#include "platform/render/ImageSurfaceCache.h"
#include "platform/render/TextPainter.h"
#include "platform/runtime/Clock.h"

namespace platform {

class ShapeCoverageCache;
class UIView;

// What every drawing step of one frame shares.
struct DrawContext {
    cairo_t* cairo;
    // Device pixels per point.
    double scale;
    // The clock's time for the whole frame, so every animation of the frame is at the same moment.
    TimePoint now;
    ImageSurfaceCache& images;
    TextPainter& text;
    DeviceRegionCache& regions;
    // The frame drawn before this one (null for the first), for the old content of transitions.
    cairo_surface_t* previousFrame = nullptr;
    // From the window's superview space (the screen, in points) to device pixels.
    cairo_matrix_t deviceFromScreen{};
    // The window's display version, which changes with anything visible in the model.
    std::uint64_t displayVersion = 0;
    // How soon the picture changes with time alone, even if the model stays the same: 0 while an
    // animation is in flight, the time to a spinning indicator's next step, to the status bar
    // clock's next minute; infinity when nothing drawn changes by itself.
    double secondsUntilChange = std::numeric_limits<double>::infinity();

    void changesIn(double seconds) { secondsUntilChange = std::min(secondsUntilChange, std::max(0.0, seconds)); }
    // A view that paints over everything drawn before it: until drawing reaches it, the views
    // before it are left out and the views holding it draw only what lies above it. Null once
    // reached, and for a frame drawn whole.
    const UIView* cover = nullptr;
    // Drawing stops for good on reaching this view (a backdrop's picture of what lies beneath it).
    const UIView* stopAt = nullptr;
    bool stopped = false;
    // The coverage of shapes kept from frame to frame; none draws every shape afresh.
    ShapeCoverageCache* shapes = nullptr;
};

}  // namespace platform

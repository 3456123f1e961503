#pragma once

#include <array>
#include <cstdint>
#include <map>

#include <cairo.h>

#include "platform/ui/UIColor.h"

namespace platform {

struct ShapeOutline;

// The coverage of the antialiased shapes a renderer draws at the same place frame after frame (a
// slider's thumb, a badge's rounded border, the status bar's signal dots), kept as an alpha mask so
// that a steady frame composites them rather than working out their edges again. What it draws
// is, pixel for pixel, what Cairo draws for the path: an opaque colour is blended into the target
// the way Cairo's own span filler blends it, a translucent one through Cairo's mask compositing,
// which is how Cairo draws those. Where that cannot be promised (another operator, a group, a
// clip that is not a device rectangle holding the whole shape, a style other than the default),
// the caller draws with Cairo. A shape is kept once it is drawn in two frames running, with the
// same transform, and dropped after a frame without it.
class ShapeCoverageCache {
public:
    ShapeCoverageCache() = default;
    ~ShapeCoverageCache();
    ShapeCoverageCache(const ShapeCoverageCache&) = delete;
    ShapeCoverageCache& operator=(const ShapeCoverageCache&) = delete;

    // Draws the outline as drawOutline does; false when it leaves that to the caller.
    bool draw(cairo_t* cairo, const ShapeOutline& outline, const UIColor& color);
    void endFrame();

    std::size_t size() const { return entries_.size(); }

private:
    // The outline's numbers and the transform, exactly: one bit more and the edges fall otherwise.
    using Key = std::array<double, 15>;
    struct Entry {
        cairo_surface_t* coverage = nullptr;
        // Where the mask's top left pixel lies on the target.
        int x = 0;
        int y = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    std::map<Key, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform

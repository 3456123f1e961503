#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include <cairo.h>

namespace platform {

// A rectangle of device pixels.
struct DeviceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// The device pixels a user-space rectangle covers under the Cairo state's current matrix, within
// the target surface.
DeviceRect deviceRectOf(cairo_t* cairo, double x, double y, double width, double height);

// The device pixels around a user-space rectangle under the matrix, `margin` pixels wider on every
// side, not limited to any target; empty when it is not a number or absurdly large.
DeviceRect devicePixelsAround(const cairo_matrix_t& matrix, double x, double y, double width, double height,
                              int margin);

// The Cairo state's clip as one rectangle on the device pixel grid (the whole target when nothing
// clips); none when it is anything else, such as a rounded clip or one between pixels.
std::optional<DeviceRect> pixelAlignedClip(cairo_t* cairo);

// Whether the rectangle lies wholly inside the other.
bool contains(const DeviceRect& outer, const DeviceRect& inner);

// Pictures a renderer keeps from frame to frame for the views that need one (the old content of a
// layer transition, a blurred backdrop), each under a key of the view's choosing. An entry not
// asked for during a frame is dropped at its end.
class DeviceRegionCache {
public:
    struct Key {
        const void* owner = nullptr;
        std::uint64_t serial = 0;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct Entry {
        cairo_surface_t* surface = nullptr;
        DeviceRect region;
        // How many device pixels one pixel of the surface stands for (a blurred picture is kept small).
        double pixelSize = 1;
        // Whatever the owner needs to tell whether the picture is still right.
        std::uint64_t stamp = 0;
    };

    DeviceRegionCache() = default;
    ~DeviceRegionCache();
    DeviceRegionCache(const DeviceRegionCache&) = delete;
    DeviceRegionCache& operator=(const DeviceRegionCache&) = delete;

    // Marks the entry as used in this frame; null when there is none.
    Entry* find(const Key& key);
    // Takes the surface over, replacing any entry under the key.
    Entry& store(const Key& key, Entry entry);
    void endFrame();

private:
    struct Slot {
        Entry entry;
        bool used = true;
    };
    std::map<Key, Slot> slots_;
};

}  // namespace platform

/*
 * Maps user-space rectangles to device pixel rectangles, either under Cairo's current matrix or
 * under a given matrix, reads back a clip that is one pixel-aligned rectangle, and keeps surfaces
 * from frame to frame under an owner and serial key. The cache owns every stored surface: store
 * destroys the surface it replaces, and the destructor destroys what remains. endFrame destroys
 * each entry that neither find nor store reached since the previous endFrame, and clears the mark
 * on the rest. So an entry outlives a frame only if it is reached during that frame, and endFrame
 * must be called once per frame.
 */
#include "platform/render/DeviceRegionCache.h"

#include <algorithm>
#include <cmath>

namespace platform {

DeviceRect deviceRectOf(cairo_t* cairo, double x, double y, double width, double height) {
    // All four corners are transformed because a rotating or skewing matrix can put any corner at
    // an extreme; the box around the transformed corners is what gets covered.
    const double xs[] = {x, x + width, x, x + width};
    const double ys[] = {y, y, y + height, y + height};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int corner = 0; corner < 4; ++corner) {
        double dx = xs[corner], dy = ys[corner];
        cairo_user_to_device(cairo, &dx, &dy);
        left = std::min(left, dx);
        right = std::max(right, dx);
        top = std::min(top, dy);
        bottom = std::max(bottom, dy);
    }
    cairo_surface_t* target = cairo_get_target(cairo);
    const double surfaceWidth = cairo_image_surface_get_width(target);
    const double surfaceHeight = cairo_image_surface_get_height(target);
    // Rounding outward keeps every partly covered pixel, and clamping to 0 and to the surface size
    // keeps the result on the target. For example, device x from 10.3 to 20.2 on a 15-wide surface
    // gives left 10, right 15 and width 5.
    left = std::max(0.0, std::floor(left));
    top = std::max(0.0, std::floor(top));
    right = std::min(surfaceWidth, std::ceil(right));
    bottom = std::min(surfaceHeight, std::ceil(bottom));
    // Written negated so that a NaN edge fails as well; a rectangle wholly off the surface or of
    // zero size also gives an empty DeviceRect.
    if (!(right > left && bottom > top)) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

DeviceRect devicePixelsAround(const cairo_matrix_t& matrix, double x, double y, double width, double height,
                              int margin) {
    // Bounds each side, and the top-left corner's distance from the origin, to 2^20 device pixels,
    // which keeps the values converted to int below well within range.
    constexpr double kLargestSide = 1 << 20;
    const double xs[] = {x, x + width};
    const double ys[] = {y, y + height};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const double cornerX : xs) {
        for (const double cornerY : ys) {
            double dx = cornerX, dy = cornerY;
            cairo_matrix_transform_point(&matrix, &dx, &dy);
            left = std::min(left, dx);
            right = std::max(right, dx);
            top = std::min(top, dy);
            bottom = std::max(bottom, dy);
        }
    }
    // Negated so that NaN, which fails every comparison, gives empty too, as does any infinite
    // corner.
    if (!(right - left < kLargestSide && bottom - top < kLargestSide && std::abs(left) < kLargestSide &&
          std::abs(top) < kLargestSide)) {
        return {};
    }
    // For example, device x from 3.5 to 7.2 with margin 2 gives pixelLeft 3 - 2 = 1 and width 8 +
    // 2 - 1 = 9, which is pixels 1 through 9.
    const int pixelLeft = static_cast<int>(std::floor(left)) - margin;
    const int pixelTop = static_cast<int>(std::floor(top)) - margin;
    return {pixelLeft, pixelTop, static_cast<int>(std::ceil(right)) + margin - pixelLeft,
            static_cast<int>(std::ceil(bottom)) + margin - pixelTop};
}

std::optional<DeviceRect> pixelAlignedClip(cairo_t* cairo) {
    // The copied list is destroyed whatever its status, so every path leaves through the one
    // cairo_rectangle_list_destroy below.
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cairo);
    std::optional<DeviceRect> clip;
    // A failed status or more than one rectangle leaves the result empty.
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
        const cairo_rectangle_t& user = list->rectangles[0];
        double left = user.x, top = user.y, right = user.x + user.width, bottom = user.y + user.height;
        // Two opposite corners are mapped; the min and max below order the edges when the matrix
        // flips an axis.
        cairo_user_to_device(cairo, &left, &top);
        cairo_user_to_device(cairo, &right, &bottom);
        // The 1e-6 tolerance accepts edges that are whole pixels up to floating-point error, for
        // example 9.9999999 counts as 10.
        const auto onGrid = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
        if (onGrid(left) && onGrid(top) && onGrid(right) && onGrid(bottom)) {
            const int x = static_cast<int>(std::round(std::min(left, right)));
            const int y = static_cast<int>(std::round(std::min(top, bottom)));
            clip = DeviceRect{x, y, static_cast<int>(std::round(std::max(left, right))) - x,
                              static_cast<int>(std::round(std::max(top, bottom))) - y};
        }
    }
    cairo_rectangle_list_destroy(list);
    return clip;
}

// Far edges are compared as x + width, so a rectangle equal to outer counts as contained.
bool contains(const DeviceRect& outer, const DeviceRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

DeviceRegionCache::~DeviceRegionCache() {
    for (auto& [key, slot] : slots_) {
        cairo_surface_destroy(slot.entry.surface);
    }
}

DeviceRegionCache::Entry* DeviceRegionCache::find(const Key& key) {
    const auto found = slots_.find(key);
    if (found == slots_.end()) {
        return nullptr;
    }
    // The mark keeps the entry through the next endFrame.
    found->second.used = true;
    return &found->second.entry;
}

DeviceRegionCache::Entry& DeviceRegionCache::store(const Key& key, Entry entry) {
    auto [slot, added] = slots_.try_emplace(key);
    // An existing key's surface is owned by the cache, so it is destroyed before the slot is
    // overwritten.
    if (!added) {
        cairo_surface_destroy(slot->second.entry.surface);
    }
    slot->second = Slot{entry, true};
    return slot->second.entry;
}

void DeviceRegionCache::endFrame() {
    // erase returns the following iterator, so the loop advances by hand only in the else branch.
    for (auto slot = slots_.begin(); slot != slots_.end();) {
        if (!slot->second.used) {
            cairo_surface_destroy(slot->second.entry.surface);
            slot = slots_.erase(slot);
        } else {
            slot->second.used = false;
            ++slot;
        }
    }
}

}  // namespace platform

#include "platform/render/DeviceRegionCache.h"

#include <algorithm>
#include <cmath>

namespace platform {

DeviceRect deviceRectOf(cairo_t* cairo, double x, double y, double width, double height) {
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
    left = std::max(0.0, std::floor(left));
    top = std::max(0.0, std::floor(top));
    right = std::min(surfaceWidth, std::ceil(right));
    bottom = std::min(surfaceHeight, std::ceil(bottom));
    if (!(right > left && bottom > top)) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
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
    found->second.used = true;
    return &found->second.entry;
}

DeviceRegionCache::Entry& DeviceRegionCache::store(const Key& key, Entry entry) {
    auto [slot, added] = slots_.try_emplace(key);
    if (!added) {
        cairo_surface_destroy(slot->second.entry.surface);
    }
    slot->second = Slot{entry, true};
    return slot->second.entry;
}

void DeviceRegionCache::endFrame() {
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

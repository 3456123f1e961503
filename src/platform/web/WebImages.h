#pragma once

#include <map>
#include <memory>
#include <string>

#include <cairo.h>

#include "platform/values/Value.h"

namespace platform {

using CairoSurfacePtr = std::shared_ptr<cairo_surface_t>;

// Decodes image bytes (any format our image decoding reads) into a Cairo surface of premultiplied
// pixels; nothing when they are not an image.
CairoSurfacePtr cairoSurfaceFromImageBytes(const Bytes& bytes);

// A page's pictures by resolved address, each decoded once. An address that gave no picture is
// remembered too, so that a missing picture is not read again at every layout.
class WebImages {
public:
    bool contains(const std::string& address) const { return surfaces_.contains(address); }
    void store(const std::string& address, CairoSurfacePtr surface) { surfaces_[address] = std::move(surface); }
    // Nothing for an address that is unknown or gave no picture.
    CairoSurfacePtr find(const std::string& address) const;

private:
    std::map<std::string, CairoSurfacePtr> surfaces_;
};

}  // namespace platform

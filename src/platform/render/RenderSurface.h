#pragma once

#include <optional>

#include <cairo.h>
#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace platform {

// A drawn frame: a Cairo ARGB32 image surface (premultiplied, native-endian 0xAARRGGBB words,
// which is SDL's ARGB8888), owned and released by this object.
class RenderSurface {
public:
    RenderSurface() = default;
    RenderSurface(int width, int height);
    ~RenderSurface();
    RenderSurface(RenderSurface&& other) noexcept;
    RenderSurface& operator=(RenderSurface&& other) noexcept;
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    bool isValid() const { return surface_ != nullptr; }
    cairo_surface_t* cairoSurface() const { return surface_; }
    int width() const;
    int height() const;
    int stride() const;
    const unsigned char* data() const;

    // Straight (not premultiplied) 8-bit RGBA pixels, as UIImage keeps them.
    cv::Mat toRGBA() const;
    // Nothing when the surface is empty or cannot be encoded.
    std::optional<Bytes> toPNG() const;

private:
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace platform

/*
 * Helpers for web tests: they locate the shipped HTML bundle and the file address of its home
 * page, read a file as text, find a rectangle's centre, and provide a white cairo canvas whose
 * pixels a test can sample after drawing.
 */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/geometry/Geometry.h"
#include "platform/storage/FileSystem.h"
#include "platform/web/WebAddress.h"

namespace platform::webtest {

inline std::string shippedBundlePath() {
    return std::string(VELORIN_SOURCE_RESOURCES) + "/html";
}

inline std::string shippedHomeAddress() {
    return fileAddressOfPath(shippedBundlePath() + "/index.html");
}

inline std::string textOfFile(const std::string& path) {
    const auto bytes = readFile(path);
    // A missing or unreadable file gives an empty string, the same result as an empty file.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

inline Point centreOf(const Rect& box) {
    return {box.midX(), box.midY()};
}

// An image surface to draw into and read pixels from.
class Canvas {
public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy),
          cairo_(cairo_create(surface_.get()), cairo_destroy) {
        // Painting white first means every pixel nothing draws over reads back as 0xFFFFFF.
        cairo_set_source_rgb(cairo_.get(), 1, 1, 1);
        cairo_paint(cairo_.get());
    }

    cairo_t* cairo() const { return cairo_.get(); }

    // 0xRRGGBB of the pixel at the point.
    std::uint32_t colourAt(int x, int y) const {
        // The flush writes pending drawing into the surface's memory before it is read directly.
        cairo_surface_flush(surface_.get());
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        const int stride = cairo_image_surface_get_stride(surface_.get());
        // The byte offset is y rows of stride bytes plus four bytes per pixel, so (2, 1) with a
        // stride of 400 starts at byte 408; the mask drops the alpha byte.
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
    }

private:
    // Members initialise in declaration order, so surface_ exists before cairo_create uses it, and
    // cairo_ is destroyed first.
    std::shared_ptr<cairo_surface_t> surface_;
    std::shared_ptr<cairo_t> cairo_;
};

}  // namespace platform::webtest

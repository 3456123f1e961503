/*
 * Owns one Cairo image surface: a failed creation leaves it null, and each accessor then reports
 * zero, null or nothing. Moves hand the pointer over and the destructor releases it. toRGBA and
 * toPNG read the pixels after flushing pending drawing.
 */
#include "platform/render/RenderSurface.h"

#include <utility>

#include <opencv2/imgproc.hpp>

namespace platform {

RenderSurface::RenderSurface(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A surface Cairo could not create is released at once and not kept.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        surface_ = surface;
    } else {
        cairo_surface_destroy(surface);
    }
}

RenderSurface::~RenderSurface() {
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

RenderSurface::RenderSurface(RenderSurface&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

RenderSurface& RenderSurface::operator=(RenderSurface&& other) noexcept {
    // Swapping hands this object's old surface to `other`, whose destructor releases it.
    std::swap(surface_, other.surface_);
    return *this;
}

int RenderSurface::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }

int RenderSurface::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

int RenderSurface::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

const unsigned char* RenderSurface::data() const {
    if (surface_ == nullptr) {
        return nullptr;
    }
    // Flushing makes pending drawing reach memory before it is read.
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

// On a little-endian machine the 0xAARRGGBB words lie in memory as B, G, R, A bytes.
cv::Mat RenderSurface::toRGBA() const {
    if (surface_ == nullptr) {
        return {};
    }
    // The Mat wraps Cairo's memory without copying; the stride is passed because rows may be
    // padded. cvtColor writes new matrices, so the result does not share the surface's memory.
    const cv::Mat premultipliedBGRA(height(), width(), CV_8UC4, const_cast<unsigned char*>(data()),
                                    static_cast<std::size_t>(stride()));
    cv::Mat premultipliedRGBA;
    cv::cvtColor(premultipliedBGRA, premultipliedRGBA, cv::COLOR_BGRA2RGBA);
    cv::Mat straight;
    // Divides each colour channel by alpha, undoing the premultiplication.
    cv::cvtColor(premultipliedRGBA, straight, cv::COLOR_mRGBA2RGBA);
    return straight;
}

std::optional<Bytes> RenderSurface::toPNG() const {
    if (surface_ == nullptr) {
        return std::nullopt;
    }
    Bytes bytes;
    // Each chunk the encoder writes is appended to `bytes`.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<Bytes*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace platform

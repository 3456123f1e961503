/*
 * Decodes image bytes into Cairo ARGB32 surfaces, and keeps a page's surfaces by address for
 * lookup.
 */
#include "platform/web/WebImages.h"

#include <cstdint>

#include "platform/image/UIImage.h"

namespace platform {

CairoSurfacePtr cairoSurfaceFromImageBytes(const Bytes& bytes) {
    const UIImagePtr image = UIImage::imageWithData(bytes);
    if (!image) {
        return nullptr;
    }
    // The loop reads four bytes per pixel in the order red, green, blue, alpha.
    const cv::Mat& rgba = image->pixels();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rgba.cols, rgba.rows);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The surface is flushed before its memory is written directly, and marked dirty afterwards so
    // Cairo sees the new pixels.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < rgba.rows; ++row) {
        const auto* source = rgba.ptr<std::uint8_t>(row);
        auto* target = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int column = 0; column < rgba.cols; ++column, source += 4) {
            const std::uint32_t alpha = source[3];
            // Premultiplies with rounding: a value of 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            const auto premultiplied = [alpha](std::uint32_t value) { return (value * alpha + 127) / 255; };
            // ARGB32 is a native-endian 32-bit word, so alpha lands in the top byte on either byte
            // order.
            target[column] = (alpha << 24) | (premultiplied(source[0]) << 16) | (premultiplied(source[1]) << 8) |
                             premultiplied(source[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return CairoSurfacePtr(surface, cairo_surface_destroy);
}

CairoSurfacePtr WebImages::find(const std::string& address) const {
    const auto found = surfaces_.find(address);
    // Nothing is returned both for an unknown address and for one stored with no picture.
    return found == surfaces_.end() ? nullptr : found->second;
}

}  // namespace platform

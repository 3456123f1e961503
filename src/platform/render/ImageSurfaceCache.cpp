#include "platform/render/ImageSurfaceCache.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

namespace platform {
namespace {

cairo_surface_t* newSurface(cairo_format_t format, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

const cairo_user_data_key_t kOwnedPixels{};

// A surface over pixels it frees when it goes; the pixels are freed at once when it cannot be made.
cairo_surface_t* surfaceOwning(unsigned char* pixels, cairo_format_t format, int width, int height, int stride) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kOwnedPixels, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(pixels);
        return nullptr;
    }
    return surface;
}

cv::Mat pixelsOf(cairo_surface_t* surface) {
    return cv::Mat(cairo_image_surface_get_height(surface), cairo_image_surface_get_width(surface), CV_8UC4,
                   cairo_image_surface_get_data(surface),
                   static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
}

// Rounds as OpenCV's premultiplication does, so that a picture looks the same drawn here or
// composed with OpenCV.
unsigned char premultiplied(unsigned value, unsigned alpha) {
    return static_cast<unsigned char>((value * alpha + 128) / 255);
}

// Straight RGBA to Cairo's premultiplied ARGB32 words, which lie in memory as B, G, R, A on the
// little-endian machines we run on. Whether every pixel of the row is opaque.
bool convertRow(const unsigned char* rgba, unsigned char* bgra, int count) {
    bool opaque = true;
    for (int pixel = 0; pixel < count; ++pixel, rgba += 4, bgra += 4) {
        const unsigned alpha = rgba[3];
        if (alpha == 255) {
            bgra[0] = rgba[2];
            bgra[1] = rgba[1];
            bgra[2] = rgba[0];
        } else {
            bgra[0] = premultiplied(rgba[2], alpha);
            bgra[1] = premultiplied(rgba[1], alpha);
            bgra[2] = premultiplied(rgba[0], alpha);
            opaque = false;
        }
        bgra[3] = static_cast<unsigned char>(alpha);
    }
    return opaque;
}

// An image's pixels as Cairo draws them, and whether every one of them is opaque.
struct Converted {
    cairo_surface_t* surface = nullptr;
    bool opaque = false;
};

// The upright pixels converted in one pass straight into the surface's memory, stripes of rows
// side by side (a photo is millions of pixels, drawn the moment it arrives).
Converted convertedImage(const UIImage& image) {
    const UIImagePtr upright = image.imageOrientation() == UIImageOrientation::Up ? nullptr : image.drawnUpright();
    const cv::Mat& rgba = upright ? upright->pixels() : image.pixels();
    if (rgba.empty()) {
        return {};
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, rgba.cols);
    auto* pixels = stride > 0 ? static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(stride) * rgba.rows))
                              : nullptr;
    if (pixels == nullptr) {
        return {};
    }
    std::atomic<bool> opaque = true;
    cv::parallel_for_(cv::Range(0, rgba.rows), [&](const cv::Range& rows) {
        bool rowsOpaque = true;
        for (int row = rows.start; row < rows.end; ++row) {
            rowsOpaque = convertRow(rgba.ptr<unsigned char>(row), pixels + static_cast<std::size_t>(stride) * row,
                                    rgba.cols) &&
                         rowsOpaque;
        }
        if (!rowsOpaque) {
            opaque = false;
        }
    });
    // Cairo copies a picture without alpha where it blends one with alpha, which costs more.
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    return {surfaceOwning(pixels, format, rgba.cols, rgba.rows, stride), opaque};
}

// Resampled straight into the new surface: the target's header has the size and type asked for,
// so OpenCV writes through it rather than allocating.
cairo_surface_t* resampled(cairo_surface_t* source, int width, int height) {
    cairo_surface_t* surface = newSurface(cairo_image_surface_get_format(source), width, height);
    if (surface == nullptr) {
        return nullptr;
    }
    const cv::Mat pixels = pixelsOf(source);
    const bool shrinking = width < pixels.cols && height < pixels.rows;
    cv::Mat target = pixelsOf(surface);
    cv::resize(pixels, target, target.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

ImageSurfaceCache::~ImageSurfaceCache() {
    for (auto& [key, entry] : entries_) {
        release(entry);
    }
}

void ImageSurfaceCache::release(Entry& entry) {
    if (entry.full != nullptr) {
        cairo_surface_destroy(entry.full);
    }
    for (const Resampled& size : entry.sizes) {
        cairo_surface_destroy(size.surface);
    }
    entry.full = nullptr;
    entry.sizes.clear();
}

// An entry whose image died and whose address was taken by a new image is made again.
ImageSurfaceCache::Entry* ImageSurfaceCache::entryFor(const UIImagePtr& image) {
    if (!image) {
        return nullptr;
    }
    Entry& entry = entries_[image.get()];
    if (entry.image.lock() != image) {
        release(entry);
        entry.image = image;
    }
    if (entry.full == nullptr) {
        const Converted converted = convertedImage(*image);
        entry.full = converted.surface;
        entry.opaque = converted.opaque;
    }
    entry.lastUsedFrame = frame_;
    return entry.full != nullptr ? &entry : nullptr;
}

cairo_surface_t* ImageSurfaceCache::surfaceFor(const UIImagePtr& image) {
    Entry* entry = entryFor(image);
    return entry != nullptr ? entry->full : nullptr;
}

bool ImageSurfaceCache::isOpaque(const UIImagePtr& image) {
    const Entry* entry = entryFor(image);
    return entry != nullptr && entry->opaque;
}

cairo_surface_t* ImageSurfaceCache::settledSurfaceFor(const UIImagePtr& image, int width, int height) {
    Entry* entry = entryFor(image);
    if (entry == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    if (cairo_image_surface_get_width(entry->full) == width && cairo_image_surface_get_height(entry->full) == height) {
        return entry->full;
    }
    std::vector<Resampled>& sizes = entry->sizes;
    auto size = std::find_if(sizes.begin(), sizes.end(),
                             [&](const Resampled& known) { return known.width == width && known.height == height; });
    if (size == sizes.end()) {
        if (sizes.size() == kSizesKept) {
            const auto oldest = std::min_element(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
                return a.askedFrame < b.askedFrame;
            });
            cairo_surface_destroy(oldest->surface);
            sizes.erase(oldest);
        }
        sizes.push_back({width, height, frame_, nullptr});
        return nullptr;
    }
    const bool askedBefore = frame_ - size->askedFrame <= 1;
    size->askedFrame = frame_;
    if (size->surface == nullptr && askedBefore) {
        size->surface = resampled(entry->full, width, height);
    }
    return size->surface;
}

void ImageSurfaceCache::endFrame() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (entry->second.image.expired() || frame_ - entry->second.lastUsedFrame > kFramesKeptUnused) {
            release(entry->second);
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
    ++frame_;
}

}  // namespace platform

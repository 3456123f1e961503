#include "platform/render/ImageSurfaceCache.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace platform {
namespace {

cairo_surface_t* surfaceWithPixels(const cv::Mat& premultipliedBGRA) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, premultipliedBGRA.cols, premultipliedBGRA.rows);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    const cv::Mat target(premultipliedBGRA.rows, premultipliedBGRA.cols, CV_8UC4, cairo_image_surface_get_data(surface),
                         static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
    premultipliedBGRA.copyTo(target);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Cairo's ARGB32 words lie in memory as B, G, R, A on the little-endian machines we run on.
cairo_surface_t* surfaceOfImage(const UIImage& image) {
    const UIImagePtr upright = image.imageOrientation() == UIImageOrientation::Up ? nullptr : image.drawnUpright();
    const cv::Mat& rgba = upright ? upright->pixels() : image.pixels();
    if (rgba.empty()) {
        return nullptr;
    }
    cv::Mat premultiplied;
    cv::cvtColor(rgba, premultiplied, cv::COLOR_RGBA2mRGBA);
    cv::cvtColor(premultiplied, premultiplied, cv::COLOR_RGBA2BGRA);
    return surfaceWithPixels(premultiplied);
}

cairo_surface_t* resampled(cairo_surface_t* source, int width, int height) {
    const cv::Mat pixels(cairo_image_surface_get_height(source), cairo_image_surface_get_width(source), CV_8UC4,
                         cairo_image_surface_get_data(source),
                         static_cast<std::size_t>(cairo_image_surface_get_stride(source)));
    const bool shrinking = width < pixels.cols && height < pixels.rows;
    cv::Mat resized;
    cv::resize(pixels, resized, cv::Size(width, height), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return surfaceWithPixels(resized);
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
        entry.full = surfaceOfImage(*image);
    }
    entry.lastUsedFrame = frame_;
    return entry.full != nullptr ? &entry : nullptr;
}

cairo_surface_t* ImageSurfaceCache::surfaceFor(const UIImagePtr& image) {
    Entry* entry = entryFor(image);
    return entry != nullptr ? entry->full : nullptr;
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

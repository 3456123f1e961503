#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <cairo.h>

#include "platform/image/UIImage.h"

namespace platform {

// The Cairo surfaces of the images a renderer draws, made once per image rather than once per
// frame: the upright, premultiplied pixels (without alpha when all are opaque, as Cairo then copies
// rather than blends them), and copies resampled to the sizes the image settled at (a full-screen
// photo filtered by Cairo on every frame would cost more than the rest of the frame). A frame may draw one image at several sizes, such as a photo on screen and again, small,
// in the blurred backdrop of a popup over it: each size settles on its own, and the sizes asked for
// least recently make room for new ones. Images are immutable, so an entry stays right for as long
// as its image lives.
class ImageSurfaceCache {
public:
    static constexpr std::size_t kSizesKept = 3;

    ImageSurfaceCache() = default;
    ~ImageSurfaceCache();
    ImageSurfaceCache(const ImageSurfaceCache&) = delete;
    ImageSurfaceCache& operator=(const ImageSurfaceCache&) = delete;

    // Owned by the cache; valid until the next endFrame. Null for an image without pixels.
    cairo_surface_t* surfaceFor(const UIImagePtr& image);
    // Whether every pixel of the image is opaque; false for an image without pixels.
    bool isOpaque(const UIImagePtr& image);
    // The image resampled to exactly width × height pixels, once it is asked for at that size in
    // two frames running; null before (a size that changes at every frame, as in a pinch, is not
    // worth resampling). At most kSizesKept sizes of one image are followed at a time.
    cairo_surface_t* settledSurfaceFor(const UIImagePtr& image, int width, int height);

    // Forgets the images that have died or were not drawn for a while.
    void endFrame();

    std::size_t size() const { return entries_.size(); }

private:
    // A size an image was asked for, and the copy at that size once it has settled.
    struct Resampled {
        int width = 0;
        int height = 0;
        std::uint64_t askedFrame = 0;
        cairo_surface_t* surface = nullptr;
    };

    struct Entry {
        std::weak_ptr<const UIImage> image;
        cairo_surface_t* full = nullptr;
        bool opaque = false;
        std::vector<Resampled> sizes;
        std::uint64_t lastUsedFrame = 0;
    };

    Entry* entryFor(const UIImagePtr& image);
    static void release(Entry& entry);

    static constexpr std::uint64_t kFramesKeptUnused = 120;

    std::unordered_map<const UIImage*, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform

#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/image/UIImage.h"
#include "platform/photos/PhotoLibraryScan.h"
#include "platform/values/Value.h"

namespace platform {

// Thumbnails are squares of this many pixels, shown at half as many points.
inline constexpr int kThumbnailSide = 180;

// The middle square of the picture in the file, upright and kThumbnailSide pixels a side, as JPEG;
// nothing for a file that is not a picture it can read. Large pictures are decoded at a fraction
// of their size, as JPEG allows, so that a phone's photo costs a few milliseconds.
std::optional<Bytes> makeThumbnailJpeg(const std::string& path);

// The library's thumbnails, made once per process and kept as JPEG up to a memory budget, the
// least recently used going first: enough for every thumbnail of a large library, whatever the
// screens that show them. Thread-safe; thumbnails are made outside the lock.
class ThumbnailCache {
public:
    static constexpr std::size_t kBudgetBytes = 24 << 20;

    // The process's own, with kBudgetBytes.
    static ThumbnailCache& shared();

    explicit ThumbnailCache(std::size_t budgetBytes = kBudgetBytes) : budgetBytes_(budgetBytes) {}

    // The file's thumbnail as it is now (a changed file gets a new one), made when missing.
    std::optional<Bytes> thumbnailJpeg(const PhotoFile& photo);
    // The same, decoded, at two pixels per point.
    UIImagePtr thumbnail(const PhotoFile& photo);

    std::size_t bytesKept() const;

private:
    struct Entry {
        double modified = 0;
        Bytes jpeg;
        std::list<std::string>::iterator recency;
    };

    std::size_t budgetBytes_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::list<std::string> recency_;  // most recent first
    std::size_t bytes_ = 0;
};

}  // namespace platform

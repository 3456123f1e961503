/*
 * Makes square JPEG thumbnails of library pictures and keeps them in a least-recently-used cache.
 * makeThumbnailJpeg reads the file, picks a decode reduction from the size the file declares,
 * crops the middle square and scales it down. ThumbnailCache calls it on a miss, or when the
 * file's modification time differs from the cached one. entries_ holds the bytes, recency_ the
 * paths most recent first and bytes_ their total, and all three change together under mutex_.
 */
#include "platform/photos/Thumbnails.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "platform/image/ImageDecoding.h"
#include "platform/image/ImageDimensions.h"
#include "platform/image/JpegCodec.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

constexpr int kThumbnailJpegQuality = 85;

// The largest reduction that leaves the short side at least a thumbnail's.
int reductionFor(const PixelSize& size) {
    // Example with kThumbnailSide 180: a 4032×3024 photo has short side 3024 ≥ 1440, so 8; an
    // 800×1000 one has 800 < 1440 but ≥ 720, so 4; a short side under 360 is decoded whole.
    const std::uint32_t shortSide = std::min(size.width, size.height);
    for (const int reduction : {8, 4, 2}) {
        if (shortSide >= static_cast<std::uint32_t>(reduction * kThumbnailSide)) {
            return reduction;
        }
    }
    return 1;
}

}  // namespace

std::optional<Bytes> makeThumbnailJpeg(const std::string& path) {
    const std::optional<Bytes> data = readFile(path);
    if (!data) {
        return std::nullopt;
    }
    const std::optional<PixelSize> size = declaredImageSize(*data);
    if (!size) {
        return std::nullopt;
    }
    // Upright: the decoder applies the EXIF orientation.
    const cv::Mat picture = decodeRGBA(*data, reductionFor(*size));
    if (picture.empty()) {
        return std::nullopt;
    }
    const int side = std::min(picture.cols, picture.rows);
    // The crop is centred: a 1008×756 decode gives side 756 and an x offset of 126.
    const cv::Mat square = picture(cv::Rect((picture.cols - side) / 2, (picture.rows - side) / 2, side, side));
    cv::Mat thumbnail;
    cv::resize(square, thumbnail, cv::Size(kThumbnailSide, kThumbnailSide), 0, 0, cv::INTER_AREA);
    return encodeJpeg(thumbnail, PixelOrder::RGBA, kThumbnailJpegQuality);
}

ThumbnailCache& ThumbnailCache::shared() {
    // Never destroyed: a task of the global queue may still be making a thumbnail while the
    // process exits.
    static auto* cache = new ThumbnailCache;
    return *cache;
}

std::optional<Bytes> ThumbnailCache::thumbnailJpeg(const PhotoFile& photo) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(photo.path);
        // A hit needs the same modification time; otherwise the picture is made again below and
        // replaces the old entry.
        if (found != entries_.end() && found->second.modified == photo.modified) {
            recency_.splice(recency_.begin(), recency_, found->second.recency);
            return found->second.jpeg;
        }
    }
    std::optional<Bytes> jpeg = makeThumbnailJpeg(photo.path);
    if (!jpeg) {
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    // Another thread may have added this path while the lock was released, or the entry may be
    // stale; it is removed first so that bytes_ and recency_ count each path once.
    if (const auto stale = entries_.find(photo.path); stale != entries_.end()) {
        bytes_ -= stale->second.jpeg.size();
        recency_.erase(stale->second.recency);
        entries_.erase(stale);
    }
    recency_.push_front(photo.path);
    bytes_ += jpeg->size();
    entries_.emplace(photo.path, Entry{photo.modified, *jpeg, recency_.begin()});
    // Evicts from the least recent end but never the entry just added, so a single thumbnail
    // larger than the budget is still kept.
    while (bytes_ > budgetBytes_ && recency_.size() > 1) {
        const auto oldest = entries_.find(recency_.back());
        bytes_ -= oldest->second.jpeg.size();
        entries_.erase(oldest);
        recency_.pop_back();
    }
    return jpeg;
}

std::size_t ThumbnailCache::bytesKept() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

UIImagePtr ThumbnailCache::thumbnail(const PhotoFile& photo) {
    const std::optional<Bytes> jpeg = thumbnailJpeg(photo);
    return jpeg ? UIImage::imageWithData(*jpeg, 2) : nullptr;
}

}  // namespace platform

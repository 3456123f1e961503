#include "platform/photos/Thumbnails.h"

#include <algorithm>
#include <limits>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/ImageDimensions.h"
#include "platform/storage/FileSystem.h"

namespace platform {

namespace {

constexpr int kThumbnailJpegQuality = 85;

// The largest reduction that leaves the short side at least a thumbnail's.
int reducedReadFlags(const PixelSize& size) {
    const std::uint32_t shortSide = std::min(size.width, size.height);
    if (shortSide >= 8U * kThumbnailSide) {
        return cv::IMREAD_REDUCED_COLOR_8;
    }
    if (shortSide >= 4U * kThumbnailSide) {
        return cv::IMREAD_REDUCED_COLOR_4;
    }
    if (shortSide >= 2U * kThumbnailSide) {
        return cv::IMREAD_REDUCED_COLOR_2;
    }
    return cv::IMREAD_COLOR;
}

}  // namespace

std::optional<Bytes> makeThumbnailJpeg(const std::string& path) {
    const std::optional<Bytes> data = readFile(path);
    if (!data || data->empty() || data->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const std::optional<PixelSize> size = declaredImageSize(*data);
    if (!size || size->pixels() > kMaxImagePixels) {
        return std::nullopt;
    }
    try {
        // The EXIF orientation is applied by the decoder: the thumbnail is upright.
        const cv::Mat picture =
            cv::imdecode(cv::_InputArray(data->data(), static_cast<int>(data->size())), reducedReadFlags(*size));
        if (picture.empty()) {
            return std::nullopt;
        }
        const int side = std::min(picture.cols, picture.rows);
        const cv::Mat square = picture(cv::Rect((picture.cols - side) / 2, (picture.rows - side) / 2, side, side));
        cv::Mat thumbnail;
        cv::resize(square, thumbnail, cv::Size(kThumbnailSide, kThumbnailSide), 0, 0, cv::INTER_AREA);
        Bytes jpeg;
        if (!cv::imencode(".jpg", thumbnail, jpeg, {cv::IMWRITE_JPEG_QUALITY, kThumbnailJpegQuality})) {
            return std::nullopt;
        }
        return jpeg;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache;
    return cache;
}

std::optional<Bytes> ThumbnailCache::thumbnailJpeg(const PhotoFile& photo) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(photo.path);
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
    if (const auto stale = entries_.find(photo.path); stale != entries_.end()) {
        bytes_ -= stale->second.jpeg.size();
        recency_.erase(stale->second.recency);
        entries_.erase(stale);
    }
    recency_.push_front(photo.path);
    bytes_ += jpeg->size();
    entries_.emplace(photo.path, Entry{photo.modified, *jpeg, recency_.begin()});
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

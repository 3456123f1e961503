#include "platform/image/UIImage.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include <opencv2/imgproc.hpp>

#include "platform/image/ImageDecoding.h"
#include "platform/image/ImageOrientation.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"

namespace platform {
namespace {

double usableScale(double scale) {
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

double scaleForFileNamed(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    if (stem.ends_with("@2x")) {
        return 2;
    }
    if (stem.ends_with("@3x")) {
        return 3;
    }
    return 1;
}

cv::Mat copiedAsRGBA(const cv::Mat& pixels) {
    if (pixels.empty() || pixels.depth() != CV_8U) {
        return {};
    }
    if (pixels.channels() == 4) {
        return pixels.clone();
    }
    if (pixels.channels() == 3) {
        cv::Mat rgba;
        cv::cvtColor(pixels, rgba, cv::COLOR_RGB2RGBA);
        return rgba;
    }
    return {};
}

class NamedImageCache {
public:
    UIImagePtr find(const std::string& path) {
        std::lock_guard lock(mutex_);
        const auto found = images_.find(path);
        return found == images_.end() ? nullptr : found->second;
    }

    // When two threads decode the same path at once, the first one stored wins so that every
    // caller shares one image.
    UIImagePtr store(const std::string& path, UIImagePtr image) {
        std::lock_guard lock(mutex_);
        return images_.try_emplace(path, std::move(image)).first->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, UIImagePtr> images_;
};

NamedImageCache& namedImageCache() {
    static NamedImageCache cache;
    return cache;
}

}  // namespace

UIImage::UIImage(cv::Mat rgba, double scale, UIImageOrientation orientation)
    : pixels_(std::move(rgba)), scale_(scale), orientation_(orientation) {}

UIImagePtr UIImage::imageWithData(const Bytes& data, double scale) {
    cv::Mat rgba = decodeRGBA(data);
    if (rgba.empty()) {
        return nullptr;
    }
    return UIImagePtr(new UIImage(std::move(rgba), usableScale(scale), UIImageOrientation::Up));
}

UIImagePtr UIImage::imageWithContentsOfFile(const std::string& path) {
    const std::optional<Bytes> data = readFile(path);
    if (!data) {
        return nullptr;
    }
    return imageWithData(*data, scaleForFileNamed(path));
}

UIImagePtr UIImage::imageNamed(const std::string& name) {
    const std::optional<std::string> path = Bundle::main().pathForImageNamed(name);
    if (!path) {
        return nullptr;
    }
    NamedImageCache& cache = namedImageCache();
    if (UIImagePtr cached = cache.find(*path)) {
        return cached;
    }
    UIImagePtr image = imageWithContentsOfFile(*path);
    if (!image) {
        return nullptr;
    }
    return cache.store(*path, std::move(image));
}

UIImagePtr UIImage::imageWithPixels(const cv::Mat& pixels, double scale, UIImageOrientation orientation) {
    try {
        cv::Mat rgba = copiedAsRGBA(pixels);
        if (rgba.empty()) {
            return nullptr;
        }
        return UIImagePtr(new UIImage(std::move(rgba), usableScale(scale), orientation));
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

UIImagePtr UIImage::imageWithPixelsNoCopy(cv::Mat rgba, double scale) {
    if (rgba.empty() || rgba.type() != CV_8UC4 || !rgba.isContinuous()) {
        return nullptr;
    }
    return UIImagePtr(new UIImage(std::move(rgba), usableScale(scale), UIImageOrientation::Up));
}

Size UIImage::size() const {
    const Size stored{pixelWidth() / scale_, pixelHeight() / scale_};
    return swapsWidthAndHeight(orientation_) ? Size{stored.height, stored.width} : stored;
}

UIImagePtr UIImage::drawnUpright() const {
    return UIImagePtr(new UIImage(pixelsDrawnUpright(pixels_, orientation_), scale_, UIImageOrientation::Up));
}

}  // namespace platform

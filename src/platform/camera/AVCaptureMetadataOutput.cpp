#include "platform/camera/AVCaptureMetadataOutput.h"

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/camera/FaceFinder.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

std::vector<std::string> AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
    const std::lock_guard lock(mutex_);
    if (!inSession_ || !FaceFinder::shared()) {
        return {};
    }
    return {AVMetadataObjectTypeFace};
}

void AVCaptureMetadataOutput::setMetadataObjectTypes(std::vector<std::string> types) {
    const std::vector<std::string> available = availableMetadataObjectTypes();
    std::erase_if(types, [&available](const std::string& type) {
        const bool unknown = std::find(available.begin(), available.end(), type) == available.end();
        if (unknown) {
            systemLog("metadata type " + type + " is not available");
        }
        return unknown;
    });
    const std::lock_guard lock(mutex_);
    types_ = std::move(types);
}

std::vector<std::string> AVCaptureMetadataOutput::metadataObjectTypes() const {
    const std::lock_guard lock(mutex_);
    return types_;
}

void AVCaptureMetadataOutput::setMetadataObjectsDelegate(
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate, const std::shared_ptr<DispatchQueue>& queue) {
    const std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = queue;
}

void AVCaptureMetadataOutput::offerPicture(const cv::Mat& bgr, bool mirrored) {
    std::shared_ptr<DispatchQueue> queue;
    {
        const std::lock_guard lock(mutex_);
        if (types_.empty() || delegate_.expired()) {
            return;
        }
        queue = queue_.lock();
    }
    const std::shared_ptr<FaceFinder> finder = FaceFinder::shared();
    if (!queue || !finder || bgr.empty() || looking_.exchange(true)) {
        return;
    }
    const int width = std::min(finder->workingWidth(), bgr.cols);
    const int height = std::max(1, bgr.rows * width / bgr.cols);
    cv::Mat small;
    cv::resize(bgr, small, cv::Size(width, height), 0, 0, cv::INTER_AREA);
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    if (mirrored) {
        cv::flip(grey, grey, 1);
    }
    queue->async([output = weak_from_this(), grey = std::move(grey)] {
        if (const auto alive = output.lock()) {
            alive->lookAt(grey);
        }
    });
}

void AVCaptureMetadataOutput::lookAt(const cv::Mat& grey) {
    std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate;
    {
        const std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    // Nobody to tell (the delegate ends, and its queue with it): the picture is not looked at.
    const std::shared_ptr<FaceFinder> finder = delegate ? FaceFinder::shared() : nullptr;
    const std::optional<std::vector<FoundFace>> faces = finder ? finder->find(grey) : std::nullopt;
    if (faces) {
        delegate->captureOutputDidOutputMetadataObjects(*this, tracker_.track(*faces, grey.size()));
    }
    looking_ = false;
    // The delegate (a screen) may have gone everywhere else meanwhile: it ends on the main thread,
    // never on the queue it owns.
    if (delegate) {
        dispatchToMain([delegate = std::move(delegate)] {});
    }
}

}  // namespace platform

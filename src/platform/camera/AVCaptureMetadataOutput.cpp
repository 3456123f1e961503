/*
 * Finds faces and QR codes in camera pictures without holding up the capture thread. offerPicture
 * runs on the capture thread: it copies what each wanted type needs under the mutex, prepares grey
 * pictures and queues lookAt on the delegate's queue. lookAt runs the face finder and tracker and
 * the QR reader, then calls the delegate. The atomic looking_ lets one picture be in flight at a
 * time. The mutex guards the types, delegate, queue, rect and session flag, and is not held while
 * pictures are processed or the delegate runs.
 */
#include "platform/camera/AVCaptureMetadataOutput.h"

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/camera/FaceFinder.h"
#include "platform/camera/QRCodeDecoder.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"

namespace platform {

std::vector<std::string> AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
    const std::lock_guard lock(mutex_);
    if (!inSession_) {
        return {};
    }
    std::vector<std::string> types;
    if (FaceFinder::shared()) {
        types.push_back(AVMetadataObjectTypeFace);
    }
    types.push_back(AVMetadataObjectTypeQRCode);
    return types;
}

void AVCaptureMetadataOutput::setMetadataObjectTypes(std::vector<std::string> types) {
    // Read before taking the mutex, because availableMetadataObjectTypes locks it itself and
    // std::mutex is not recursive. Before the output is in a session nothing is available, so
    // every type is dropped.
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

Rect AVCaptureMetadataOutput::rectOfInterest() const {
    const std::lock_guard lock(mutex_);
    return rectOfInterest_;
}

void AVCaptureMetadataOutput::setRectOfInterest(Rect area) {
    const std::lock_guard lock(mutex_);
    rectOfInterest_ = area;
}

void AVCaptureMetadataOutput::offerPicture(const cv::Mat& bgr, bool mirrored) {
    std::shared_ptr<DispatchQueue> queue;
    bool wantsFaces = false;
    bool wantsCodes = false;
    {
        const std::lock_guard lock(mutex_);
        if (types_.empty() || delegate_.expired()) {
            return;
        }
        queue = queue_.lock();
        const auto wants = [this](const char* type) { return std::find(types_.begin(), types_.end(), type) != types_.end(); };
        wantsFaces = wants(AVMetadataObjectTypeFace);
        wantsCodes = wants(AVMetadataObjectTypeQRCode);
    }
    const std::shared_ptr<FaceFinder> finder = wantsFaces ? FaceFinder::shared() : nullptr;
    // The exchange comes last so that looking_ is set only when a picture will really be queued;
    // any earlier exit leaves it false for the next picture.
    if (!queue || (!finder && !wantsCodes) || bgr.empty() || looking_.exchange(true)) {
        return;
    }
    Picture picture;
    if (finder) {
        const int width = std::min(finder->workingWidth(), bgr.cols);
        // Keeps the picture's proportions: a 1280 × 720 picture with a working width of 320 gives
        // 320 × 180. The height is never below one row.
        const int height = std::max(1, bgr.rows * width / bgr.cols);
        cv::Mat small;
        cv::resize(bgr, small, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        cv::cvtColor(small, picture.faceGrey, cv::COLOR_BGR2GRAY);
        if (mirrored) {
            cv::flip(picture.faceGrey, picture.faceGrey, 1);
        }
    }
    if (wantsCodes) {
        cv::cvtColor(bgr, picture.fullGrey, cv::COLOR_BGR2GRAY);
    }
    // The task holds the output weakly, so a queued picture does not keep the output alive; if the
    // output has gone, the picture is skipped.
    queue->async([output = weak_from_this(), picture = std::move(picture)] {
        if (const auto alive = output.lock()) {
            alive->lookAt(picture);
        }
    });
}

void AVCaptureMetadataOutput::lookAt(const Picture& picture) {
    std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate;
    Rect area;
    {
        const std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
        area = rectOfInterest_;
    }
    // Nobody to tell (the delegate ends, and its queue with it): the picture is not looked at.
    std::optional<std::vector<AVMetadataObject>> objects;
    if (delegate && !picture.faceGrey.empty()) {
        const std::shared_ptr<FaceFinder> finder = FaceFinder::shared();
        if (const auto faces = finder ? finder->find(picture.faceGrey) : std::nullopt) {
            objects = tracker_.track(*faces, picture.faceGrey.size());
        }
    }
    if (delegate && !picture.fullGrey.empty()) {
        // Whenever codes are wanted the delegate is told, even when no code is found. With faces
        // only, a finder that returns nothing means no call and no count.
        if (!objects) {
            objects.emplace();
        }
        if (std::optional<DecodedQRCode> code = decodeQRCode(picture.fullGrey, area)) {
            AVMetadataObject object;
            object.type = AVMetadataObjectTypeQRCode;
            object.bounds = code->bounds;
            object.stringValue = std::move(code->text);
            objects->push_back(std::move(object));
        }
    }
    if (objects) {
        delegate->captureOutputDidOutputMetadataObjects(*this, *objects);
        ++lookedAt_;
    }
    // Cleared only after the delegate returns, so pictures offered until then are dropped.
    looking_ = false;
    // The delegate (a screen) may have gone everywhere else meanwhile: it ends on the main thread,
    // never on the queue it owns.
    if (delegate) {
        dispatchToMain([delegate = std::move(delegate)] {});
    }
}

}  // namespace platform

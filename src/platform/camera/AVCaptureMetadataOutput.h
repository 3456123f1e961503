#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/camera/AVMetadataObject.h"
#include "platform/camera/FaceTracker.h"
#include "platform/geometry/Geometry.h"

namespace platform {

class AVCaptureMetadataOutput;
class DispatchQueue;

class AVCaptureMetadataOutputObjectsDelegate {
public:
    virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
    // On the queue the delegate was given, once for every picture looked at, with or without faces.
    virtual void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput& output,
                                                       const std::vector<AVMetadataObject>& metadataObjects) = 0;
};

// Face and QR code metadata of the camera's pictures, found on the delegate's queue. One picture at a
// time is looked at: pictures that come while it is, are dropped, so a slow finder or reader lowers
// the metadata's rate and never delays the pictures. Create it with std::make_shared; a capture
// session holds it.
class AVCaptureMetadataOutput : public std::enable_shared_from_this<AVCaptureMetadataOutput> {
public:
    // Once the output is in a session: QR codes, and faces when a face finder is installed.
    std::vector<std::string> availableMetadataObjectTypes() const;
    // Types that are not available are left out.
    void setMetadataObjectTypes(std::vector<std::string> types);
    std::vector<std::string> metadataObjectTypes() const;
    // The output holds the delegate and the queue weakly: once either has gone, nothing is delivered.
    void setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate,
                                    const std::shared_ptr<DispatchQueue>& queue);

    // Where QR codes are looked for, as fractions of the picture (x, y, width, height); the whole
    // picture, (0, 0, 1, 1), by default. Faces are looked for everywhere.
    Rect rectOfInterest() const;
    void setRectOfInterest(Rect area);

    // The camera's side, on its capture thread: one picture as it is shown (BGR), before mirroring
    // when `mirrored`. Faces are found in the mirrored picture, QR codes in the unmirrored one (a
    // mirrored code does not read).
    void offerPicture(const cv::Mat& bgr, bool mirrored);

    // Pictures looked at so far.
    std::uint64_t picturesLookedAt() const { return lookedAt_; }

private:
    friend class AVCaptureSession;

    // A picture as each wanted type needs it: reduced for the face finder, whole for the QR reader.
    struct Picture {
        cv::Mat faceGrey;
        cv::Mat fullGrey;
    };

    void lookAt(const Picture& picture);

    mutable std::mutex mutex_;
    bool inSession_ = false;
    std::vector<std::string> types_;
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate_;
    std::weak_ptr<DispatchQueue> queue_;
    Rect rectOfInterest_{0, 0, 1, 1};
    std::atomic<bool> looking_{false};
    std::atomic<std::uint64_t> lookedAt_{0};
    // Used on the delegate's queue only, one picture at a time.
    FaceTracker tracker_;
};

}  // namespace platform

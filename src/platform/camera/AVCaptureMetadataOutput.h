#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "platform/camera/AVMetadataObject.h"
#include "platform/camera/FaceTracker.h"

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

// Face metadata of the camera's pictures, found on the delegate's queue. One picture at a time is
// looked at: pictures that come while it is, are dropped, so a slow finder lowers the metadata's
// rate and never delays the pictures. Create it with std::make_shared; a capture session holds it.
class AVCaptureMetadataOutput : public std::enable_shared_from_this<AVCaptureMetadataOutput> {
public:
    // Faces, once the output is in a session and a face finder is installed.
    std::vector<std::string> availableMetadataObjectTypes() const;
    // Types that are not available are left out.
    void setMetadataObjectTypes(std::vector<std::string> types);
    std::vector<std::string> metadataObjectTypes() const;
    // The output holds the delegate and the queue weakly: once either has gone, nothing is delivered.
    void setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate,
                                    const std::shared_ptr<DispatchQueue>& queue);

    // The camera's side, on its capture thread: one picture as it is shown (BGR), before mirroring
    // when `mirrored`.
    void offerPicture(const cv::Mat& bgr, bool mirrored);

private:
    friend class AVCaptureSession;

    void lookAt(const cv::Mat& grey);

    mutable std::mutex mutex_;
    bool inSession_ = false;
    std::vector<std::string> types_;
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate_;
    std::weak_ptr<DispatchQueue> queue_;
    std::atomic<bool> looking_{false};
    // Used on the delegate's queue only, one picture at a time.
    FaceTracker tracker_;
};

}  // namespace platform

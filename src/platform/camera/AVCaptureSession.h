#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

namespace platform {

class AVCaptureMetadataOutput;

// The camera's best picture size: 1280 × 720 asked of a webcam.
inline constexpr const char* AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

// What a camera feeds besides its preview: the outputs added to it, which stay for the session's
// whole life, whichever camera feeds it. Thread-safe.
class AVCaptureSession {
public:
    explicit AVCaptureSession(std::string sessionPreset = AVCaptureSessionPresetHigh);

    const std::string& sessionPreset() const { return sessionPreset_; }
    // The picture size the preset asks a camera for.
    cv::Size preferredPictureSize() const;

    // An output belongs to one session at most.
    bool canAddOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output) const;
    void addOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output);
    std::vector<std::shared_ptr<AVCaptureMetadataOutput>> outputs() const;

private:
    std::string sessionPreset_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AVCaptureMetadataOutput>> outputs_;
};

}  // namespace platform

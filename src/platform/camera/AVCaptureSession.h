#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core/types.hpp>

#include "platform/camera/CameraPreviewView.h"

namespace platform {

class AVCaptureDeviceInput;
class AVCaptureMetadataOutput;

// The camera's best picture size: 1280 × 720 asked of a webcam.
inline constexpr const char* AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

// What a camera feeds besides its preview: the outputs added to it, which stay for the session's
// whole life, whichever camera feeds it. Thread-safe.
//
// A session can also run a camera of its own: while it runs, a capture thread reads the pictures of
// its input and hands each to its previews (filled, the excess cut off) and to its outputs, unmirrored.
// (The filter camera runs its own capture and feeds the session's outputs itself.)
class AVCaptureSession {
public:
    explicit AVCaptureSession(std::string sessionPreset = AVCaptureSessionPresetHigh);
    // Stops running first.
    ~AVCaptureSession();
    AVCaptureSession(const AVCaptureSession&) = delete;
    AVCaptureSession& operator=(const AVCaptureSession&) = delete;

    const std::string& sessionPreset() const { return sessionPreset_; }
    // The picture size the preset asks a camera for.
    cv::Size preferredPictureSize() const;

    // An output belongs to one session at most.
    bool canAddOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output) const;
    void addOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output);
    std::vector<std::shared_ptr<AVCaptureMetadataOutput>> outputs() const;

    // The camera the session runs; one at most, added while the session does not run.
    bool canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    // A preview the session feeds while it runs, for as long as the preview lives.
    void addPreview(const std::shared_ptr<CameraPreviewView::PictureSink>& preview);

    // Starts the capture thread; nothing without an input. Main thread.
    void startRunning();
    // Ends the capture thread and waits for it. Main thread.
    void stopRunning();
    bool isRunning() const { return running_; }
    // Pictures read from the input since the session last started running.
    std::uint64_t picturesCaptured() const { return captured_; }

private:
    void captureLoop();
    void handle(const cv::Mat& picture);

    std::string sessionPreset_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AVCaptureMetadataOutput>> outputs_;
    std::shared_ptr<AVCaptureDeviceInput> input_;
    std::vector<std::weak_ptr<CameraPreviewView::PictureSink>> previews_;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> captured_{0};
    std::thread captureThread_;
};

}  // namespace platform

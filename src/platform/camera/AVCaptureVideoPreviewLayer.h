#pragma once

#include <memory>
#include <string_view>

#include "platform/camera/AVCaptureSession.h"
#include "platform/camera/CameraPreviewView.h"

namespace platform {

// The live picture of a capture session while it runs: the picture fills the view with its
// proportions kept, the excess cut off.
class AVCaptureVideoPreviewLayer : public CameraPreviewView {
public:
    // A preview of zero size that the session feeds from now on; give it a frame to see it.
    static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(const std::shared_ptr<AVCaptureSession>& session);

    explicit AVCaptureVideoPreviewLayer(Rect frame) : CameraPreviewView(frame) {}

    std::string_view className() const override { return "AVCaptureVideoPreviewLayer"; }

    std::shared_ptr<AVCaptureSession> session() const { return session_.lock(); }

private:
    std::weak_ptr<AVCaptureSession> session_;
};

}  // namespace platform

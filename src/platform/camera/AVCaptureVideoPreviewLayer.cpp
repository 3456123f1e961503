/*
 * Builds a preview layer fed by a session; each holds the other weakly, so neither keeps the other
 * alive.
 */
#include "platform/camera/AVCaptureVideoPreviewLayer.h"

namespace platform {

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<AVCaptureSession>& session) {
    auto layer = std::make_shared<AVCaptureVideoPreviewLayer>(Rect());
    layer->session_ = session;
    if (session) {
        session->addPreview(layer->pictureSink());
    }
    return layer;
}

}  // namespace platform

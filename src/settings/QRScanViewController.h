#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/AVCaptureSession.h"
#include "platform/camera/AVCaptureVideoPreviewLayer.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

namespace velorin {

// The QR reader that the settings screen pushes: the camera picture in its preview area with a
// green box and a scan line running down it; the text of the first QR code read is shown on its
// status label, and nothing else is done with it. Reading starts as soon as the screen has
// appeared and stops at the first code; leaving the screen stops the camera and the scan line.
class QRScanViewController : public platform::UIViewController,
                             public platform::AVCaptureMetadataOutputObjectsDelegate {
public:
    static constexpr double kScanInterval = 0.05;
    static constexpr double kScanStep = 5;
    static constexpr double kScanStepDuration = 0.1;
    // The serial queue the metadata arrives on.
    static constexpr const char* kMetadataQueueLabel = "myQueue";

    ~QRScanViewController() override;

    std::string_view className() const override { return "QRScanViewController"; }
    std::string_view layoutName() const override { return "QRScanViewController"; }

    // Opens the default camera and starts reading; false, with a system-log line, when the camera
    // cannot be opened (the screen then stays as it was).
    bool startReading();
    // One step of the scan line down the box, back to its top once past the box's bottom edge.
    void moveScanLayer();
    void stopReading();
    bool shouldAutorotate() const { return false; }

    // On the metadata queue.
    void captureOutputDidOutputMetadataObjects(platform::AVCaptureMetadataOutput& output,
                                               const std::vector<platform::AVMetadataObject>& metadataObjects) override;

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    std::shared_ptr<platform::UIView> viewPreview() const { return viewPreview_.lock(); }
    std::shared_ptr<platform::UILabel> lblStatus() const { return lblStatus_.lock(); }
    const std::shared_ptr<platform::AVCaptureSession>& captureSession() const { return captureSession_; }
    const std::shared_ptr<platform::AVCaptureVideoPreviewLayer>& videoPreviewLayer() const { return videoPreviewLayer_; }
    const std::shared_ptr<platform::UIView>& boxView() const { return boxView_; }
    const std::shared_ptr<platform::UIView>& scanLayer() const { return scanLayer_; }
    const std::shared_ptr<platform::Timer>& scanTimer() const { return scanTimer_; }
    // The metadata output of the reading under way, or of the last one.
    const std::shared_ptr<platform::AVCaptureMetadataOutput>& metadataOutput() const { return metadataOutput_; }

    platform::OutletBinding bindOutlet(std::string_view name, const std::shared_ptr<platform::UIView>& view) override;

protected:
    void viewDidLoad() override;

private:
    void stopEverything();

    std::weak_ptr<platform::UIView> viewPreview_;
    std::weak_ptr<platform::UILabel> lblStatus_;
    std::shared_ptr<platform::AVCaptureSession> captureSession_;
    std::shared_ptr<platform::AVCaptureVideoPreviewLayer> videoPreviewLayer_;
    std::shared_ptr<platform::UIView> boxView_;
    std::shared_ptr<platform::UIView> scanLayer_;
    std::shared_ptr<platform::Timer> scanTimer_;
    std::shared_ptr<platform::AVCaptureMetadataOutput> metadataOutput_;
    std::shared_ptr<platform::DispatchQueue> metadataQueue_;
    bool startedOnAppearance_ = false;
};

}  // namespace velorin

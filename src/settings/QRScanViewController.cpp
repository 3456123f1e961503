/*
 * Runs a camera screen that reads one QR code and shows its text in the status label. Reading
 * starts on the first appearance. startReading builds a capture session with a code-reading output
 * and a preview layer, draws a square target box, and starts a timer that slides a line down the
 * box. Code results arrive on a private queue and are sent to the main thread, which shows the
 * text and then stops the session. A non-null captureSession_ means reading is on; stopReading,
 * stopEverything and the destructor tear the reading down.
 */
#include "settings/QRScanViewController.h"

#include <string>

#include "platform/camera/AVCaptureDeviceInput.h"
#include "platform/runtime/SystemLog.h"

namespace velorin {
namespace {

// The area of the picture the output reads codes in, as fractions of the picture.
const platform::Rect kAreaOfInterest(0.2, 0.2, 0.8, 0.8);

}  // namespace

// Stops the timer and the session so no timer or capture work outlives the controller.
QRScanViewController::~QRScanViewController() { stopEverything(); }

platform::OutletBinding QRScanViewController::bindOutlet(std::string_view name,
                                                         const std::shared_ptr<platform::UIView>& view) {
    static const platform::OutletTable<QRScanViewController> outlets{
        {"viewPreview", &QRScanViewController::viewPreview_}, {"lblStatus", &QRScanViewController::lblStatus_}};
    return outlets.bind(*this, name, view);
}

void QRScanViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // A null session is the "not reading" state that startReading and stopReading test.
    captureSession_ = nullptr;
}

void QRScanViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Only the first appearance starts reading, so coming back after a scan has stopped does not
    // restart it.
    if (!startedOnAppearance_) {
        startedOnAppearance_ = true;
        startReading();
    }
}

// Popped off its stack: nothing of the reading may go on for a screen that is gone.
void QRScanViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // A screen that is merely covered by another still has a parent and keeps reading.
    if (!parentViewController()) {
        stopEverything();
    }
}

void QRScanViewController::stopEverything() {
    // The timer is stopped even when reading has already ended, since stopReading leaves it
    // running.
    if (scanTimer_) {
        scanTimer_->invalidate();
    }
    if (captureSession_) {
        stopReading();
    }
}

bool QRScanViewController::startReading() {
    // Already reading: one camera, box and line are enough.
    if (captureSession_) {
        return true;
    }
    const std::shared_ptr<platform::UIView> preview = viewPreview();
    std::string error;
    const auto session = std::make_shared<platform::AVCaptureSession>();
    const auto input = platform::AVCaptureDeviceInput::deviceInputWithDevice(
        platform::AVCaptureDevice::defaultDeviceWithMediaType(platform::AVMediaType::Video),
        session->preferredPictureSize(), error);
    if (!input || !preview) {
        // The log names what is missing: the device's error text when there is no input, a fixed
        // message otherwise.
        platform::systemLog(input ? std::string("The QR reader has no preview area") : error);
        return false;
    }

    // A new reading replaces the box and the timer of the last one.
    if (scanTimer_) {
        scanTimer_->invalidate();
    }
    if (boxView_) {
        boxView_->removeFromSuperview();
    }

    metadataOutput_ = std::make_shared<platform::AVCaptureMetadataOutput>();
    captureSession_ = session;
    captureSession_->addInput(input);
    captureSession_->addOutput(metadataOutput_);

    metadataQueue_ = std::make_shared<platform::DispatchQueue>(kMetadataQueueLabel);
    // The queue passed here is where the metadata callbacks run, off the main thread.
    metadataOutput_->setMetadataObjectsDelegate(
        std::static_pointer_cast<QRScanViewController>(shared_from_this()), metadataQueue_);
    metadataOutput_->setMetadataObjectTypes({platform::AVMetadataObjectTypeQRCode});

    videoPreviewLayer_ = platform::AVCaptureVideoPreviewLayer::layerWithSession(captureSession_);
    videoPreviewLayer_->setFrame(preview->bounds());
    // Index 0 puts the camera picture under the target box and any other subviews.
    preview->insertSubviewAtIndex(videoPreviewLayer_, 0);

    metadataOutput_->setRectOfInterest(kAreaOfInterest);

    const double width = preview->bounds().size.width;
    const double height = preview->bounds().size.height;
    // A square box inset by a fifth of the width and height, with the width used for both sides: a
    // 300×500 preview gives (60, 100, 180, 180).
    boxView_ = std::make_shared<platform::UIView>(platform::Rect(0.2 * width, 0.2 * height, 0.6 * width, 0.6 * width));
    boxView_->setBorderColor(platform::UIColor::rgb(0, 1, 0));
    boxView_->setBorderWidth(2.0);
    preview->addSubview(boxView_);

    // The scan line is 1 tall, as wide as the box, and starts at the box's top.
    scanLayer_ = std::make_shared<platform::UIView>(platform::Rect(0, 0, boxView_->bounds().size.width, 1));
    scanLayer_->setBackgroundColor(platform::UIColor::rgb(0.6, 0.4, 0.2));
    boxView_->addSubview(scanLayer_);

    // A weak pointer, so the repeating timer neither keeps the controller alive nor moves the line
    // once it is gone.
    const std::weak_ptr<platform::UIViewController> weakSelf = weak_from_this();
    scanTimer_ = platform::RunLoop::main().scheduleTimer(
        kScanInterval,
        [weakSelf] {
            if (const auto self = std::static_pointer_cast<QRScanViewController>(weakSelf.lock())) {
                self->moveScanLayer();
            }
        },
        true);
    // The first step happens at once instead of one interval later.
    moveScanLayer();

    captureSession_->startRunning();
    return true;
}

void QRScanViewController::moveScanLayer() {
    if (!scanLayer_ || !boxView_) {
        return;
    }
    const platform::Rect line = scanLayer_->frame();
    // Once the line has passed the box's bottom, it jumps back to the top without animation;
    // otherwise it slides down by kScanStep.
    if (boxView_->frame().size.height < line.minY()) {
        scanLayer_->setFrame(platform::Rect(line.minX(), 0, line.size.width, line.size.height));
        return;
    }
    const std::shared_ptr<platform::UIView> scanLine = scanLayer_;
    // The block captures the line and its old frame, so it does not touch the controller.
    platform::UIView::animateWithDuration(kScanStepDuration, [scanLine, line] {
        scanLine->setFrame(platform::Rect(line.minX(), line.minY() + kScanStep, line.size.width, line.size.height));
    });
}

void QRScanViewController::captureOutputDidOutputMetadataObjects(
    platform::AVCaptureMetadataOutput& /*output*/, const std::vector<platform::AVMetadataObject>& metadataObjects) {
    // Only the first reported object is read.
    if (metadataObjects.empty() || metadataObjects.front().type != platform::AVMetadataObjectTypeQRCode) {
        return;
    }
    const std::weak_ptr<platform::UIViewController> weakSelf = weak_from_this();
    // The two blocks run on the main queue in order, so the text is shown before reading stops.
    // Each one checks that the controller still exists.
    platform::dispatchToMain([weakSelf, text = metadataObjects.front().stringValue] {
        if (const auto self = std::static_pointer_cast<QRScanViewController>(weakSelf.lock())) {
            if (const auto label = self->lblStatus()) {
                label->setText(text);
            }
        }
    });
    platform::dispatchToMain([weakSelf] {
        if (const auto self = std::static_pointer_cast<QRScanViewController>(weakSelf.lock())) {
            self->stopReading();
        }
    });
}

void QRScanViewController::stopReading() {
    if (!captureSession_) {
        return;
    }
    // Clearing the session marks reading as over. The box view and the timer stay; the next
    // startReading replaces them.
    captureSession_->stopRunning();
    captureSession_ = nullptr;
    if (scanLayer_) {
        scanLayer_->removeFromSuperview();
    }
    if (videoPreviewLayer_) {
        videoPreviewLayer_->removeFromSuperview();
    }
}

}  // namespace velorin

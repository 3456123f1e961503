/*
 * Checks the QR-code capture path, in which a session takes pictures from a camera input (here
 * cameras backed by picture files), passes them to a metadata output and feeds a preview layer.
 * The output looks for QR codes inside its rect of interest and reports them to a delegate on a
 * dispatch queue. The fixture builds a fresh session, queue and recording delegate for each test
 * and tears them down in a fixed order. Decoding happens on the queue, so tests poll a count of
 * pictures looked at with waitFor before reading what the recorder saw.
 */
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "platform/camera/AVCaptureDeviceInput.h"
#include "platform/camera/AVCaptureMetadataOutput.h"
#include "platform/camera/AVCaptureSession.h"
#include "platform/camera/AVCaptureVideoPreviewLayer.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "support/CameraFixtures.h"
#include "support/QRCodePictures.h"
#include "support/TempDir.h"

namespace {

using camerafixtures::waitFor;
using platform::AVCaptureMetadataOutput;
using platform::AVMetadataObject;

// Records each reported object as "type:text". Reports arrive on the output's dispatch queue while
// the test thread calls texts(), so both sides take the mutex.
class CodeRecorder : public platform::AVCaptureMetadataOutputObjectsDelegate {
public:
    void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput&,
                                               const std::vector<AVMetadataObject>& objects) override {
        const std::lock_guard lock(mutex_);
        for (const AVMetadataObject& object : objects) {
            texts_.push_back(object.type + ":" + object.stringValue);
        }
    }
    // Returns a copy taken under the lock, so the caller can compare it while the queue goes on
    // adding.
    std::vector<std::string> texts() const {
        const std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    // Mutable so that the const texts() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Builds an expected entry in the same "type:text" form the recorder stores, so qrText("top left")
// gives the QR type, a colon, then "top left".
std::string qrText(const std::string& text) { return std::string(platform::AVMetadataObjectTypeQRCode) + ":" + text; }

class QRCodeCapture : public testing::Test {
protected:
    // Clears the main run loop so that nothing queued by an earlier test runs in this one.
    void SetUp() override { platform::RunLoop::main().reset(); }
    // The session, which holds the outputs that deliver on the queue, goes first, then the queue,
    // and only then is leftover main-loop work cleared.
    void TearDown() override {
        session.reset();
        queue.reset();
        platform::RunLoop::main().reset();
    }

    // The output joins the session before its types are set, since the first test shows that an
    // output offers no types until it belongs to a session. Reports go to the shared recorder on
    // the fixture's queue.
    std::shared_ptr<AVCaptureMetadataOutput> codesOutput(platform::AVCaptureSession& into) {
        auto output = std::make_shared<AVCaptureMetadataOutput>();
        into.addOutput(output);
        output->setMetadataObjectTypes({platform::AVMetadataObjectTypeQRCode});
        output->setMetadataObjectsDelegate(recorder, queue);
        return output;
    }

    // A 1280 × 720 camera picture with the code of the text at `at`, written where a picture camera reads it.
    std::string cameraPicture(const std::string& text, cv::Point at = {700, 300}) {
        // With the 300-pixel code at the default corner (700, 300), the code spans x 700–1000 and
        // y 300–600 of the picture.
        const cv::Mat scene = testsupport::sceneWithCode(testsupport::qrCodePicture(text, 300), {1280, 720}, at);
        // Every call writes the same camera.png, so a later picture replaces an earlier one. The
        // returned path is what a camera is built from.
        return camerafixtures::writePicture(folder.file("camera.png"), scene);
    }

    testsupport::TempDir folder;
    // Held by shared_ptr because outputs are handed it as their delegate.
    std::shared_ptr<CodeRecorder> recorder = std::make_shared<CodeRecorder>();
    std::shared_ptr<platform::DispatchQueue> queue = std::make_shared<platform::DispatchQueue>("myQueue");
    // Held by unique_ptr so that TearDown decides when it is destroyed. The preview test wraps the
    // raw pointer without taking ownership.
    std::unique_ptr<platform::AVCaptureSession> session = std::make_unique<platform::AVCaptureSession>();
};

TEST_F(QRCodeCapture, CodesAreOfferedOnceInASessionAndLookedForEverywhereByDefault) {
    const auto output = std::make_shared<AVCaptureMetadataOutput>();
    // An output that is not yet in a session offers no metadata types.
    EXPECT_TRUE(output->availableMetadataObjectTypes().empty());
    session->addOutput(output);
    const std::vector<std::string> available = output->availableMetadataObjectTypes();
    EXPECT_NE(std::find(available.begin(), available.end(), platform::AVMetadataObjectTypeQRCode), available.end());
    // By default the rect of interest is the whole picture in unit coordinates.
    EXPECT_EQ(output->rectOfInterest(), platform::Rect(0, 0, 1, 1));
}

TEST_F(QRCodeCapture, ReadsTheCodeOfAPictureOnTheQueueEvenWhenTheCameraMirrors) {
    const auto output = codesOutput(*session);
    const cv::Mat scene = testsupport::sceneWithCode(testsupport::qrCodePicture("镜像 mirror", 240), {640, 480}, {300, 150});

    // The second argument asks for the mirrored case, and the text must still read as written.
    // Decoding runs on the queue, so the count is polled before the recorder is checked.
    output->offerPicture(scene, true);

    ASSERT_TRUE(waitFor([&] { return output->picturesLookedAt() == 1; }));
    EXPECT_EQ(recorder->texts(), std::vector<std::string>{qrText("镜像 mirror")});
}

TEST_F(QRCodeCapture, LooksOnlyInTheRectOfInterest) {
    const auto output = codesOutput(*session);
    output->setRectOfInterest(platform::Rect(0.2, 0.2, 0.8, 0.8));
    const auto code = testsupport::qrCodePicture("top left", 200);

    // This code spans x 10–210 of 1280, about 0.01–0.16, which lies left of the 0.2 edge, so it is
    // not found. The test waits until it has been looked at before offering the next picture, so
    // the two pictures are handled in turn.
    output->offerPicture(testsupport::sceneWithCode(code, {1280, 720}, {10, 10}), false);
    ASSERT_TRUE(waitFor([&] { return output->picturesLookedAt() == 1; }));
    // This code starts at 900/1280 ≈ 0.70 and 450/720 = 0.625, inside the rect. Both pictures
    // carry the same text, so the single recorded entry can only come from this one.
    output->offerPicture(testsupport::sceneWithCode(code, {1280, 720}, {900, 450}), false);
    ASSERT_TRUE(waitFor([&] { return output->picturesLookedAt() == 2; }));

    EXPECT_EQ(recorder->texts(), std::vector<std::string>{qrText("top left")});
}

TEST_F(QRCodeCapture, ARunningSessionFeedsItsPreviewAndReadsItsCamerasCode) {
    const camerafixtures::PictureCamerasInUse cameras({{cameraPicture("https://velorin.example/v?id=7")}});
    std::string error;
    const auto input = platform::AVCaptureDeviceInput::deviceInputWithDevice(
        platform::AVCaptureDevice::defaultDeviceWithMediaType(platform::AVMediaType::Video),
        session->preferredPictureSize(), error);
    // On failure the factory returns null and explains why in error, which is printed here.
    ASSERT_NE(input, nullptr) << error;
    ASSERT_TRUE(session->canAddInput(input));
    session->addInput(input);
    // The same input cannot be added a second time.
    EXPECT_FALSE(session->canAddInput(input));
    const auto output = codesOutput(*session);
    // The layer needs a shared_ptr, but the fixture owns the session through unique_ptr. The no-op
    // deleter keeps the layer from deleting it.
    const auto preview = platform::AVCaptureVideoPreviewLayer::layerWithSession(std::shared_ptr<platform::AVCaptureSession>(
        session.get(), [](platform::AVCaptureSession*) {}));
    preview->setFrame(platform::Rect(0, 0, 160, 200));

    session->startRunning();
    // Waits for at least one code and two preview pictures, so the preview must keep being
    // refreshed rather than shown once.
    ASSERT_TRUE(waitFor([&] { return !recorder->texts().empty() && preview->picturesShown() >= 2; }));
    session->stopRunning();

    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(recorder->texts().front(), qrText("https://velorin.example/v?id=7"));
    ASSERT_NE(preview->image(), nullptr);
    // The preview image is scaled to the layer's 160 × 200 frame, not kept at the camera's size.
    EXPECT_EQ(preview->image()->size(), (platform::Size{160, 200}));
    const std::uint64_t captured = session->picturesCaptured();
    EXPECT_GE(captured, 2u);
    // The predicate is never true, so this only runs the main loop for 0.1 seconds, giving any
    // further capture a chance to show up in the count.
    platform::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(session->picturesCaptured(), captured) << "a stopped session reads no more pictures";
}

TEST_F(QRCodeCapture, NoInputWithoutACameraOrWhenTheUserForbidsIt) {
    std::string error;
    // A null device gives no input and a non-empty error.
    EXPECT_EQ(platform::AVCaptureDeviceInput::deviceInputWithDevice(nullptr, {1280, 720}, error), nullptr);
    EXPECT_FALSE(error.empty());

    platform::PictureCamera forbidden{cameraPicture("x")};
    // The camera exists but access is refused, which must be reported as not allowed.
    forbidden.authorization = platform::AVAuthorizationStatus::Denied;
    const camerafixtures::PictureCamerasInUse cameras({forbidden});
    error.clear();
    EXPECT_EQ(platform::AVCaptureDeviceInput::deviceInputWithDevice(
                  platform::AVCaptureDevice::defaultDeviceWithMediaType(platform::AVMediaType::Video), {1280, 720}, error),
              nullptr);
    EXPECT_NE(error.find("not allowed"), std::string::npos) << error;
}

TEST_F(QRCodeCapture, NoInputForACameraThatCannotBeOpened) {
    // No picture was ever written at this path, so opening the camera fails.
    const camerafixtures::PictureCamerasInUse cameras({{folder.file("missing.png")}});
    std::string error;

    EXPECT_EQ(platform::AVCaptureDeviceInput::deviceInputWithDevice(
                  platform::AVCaptureDevice::defaultDeviceWithMediaType(platform::AVMediaType::Video), {1280, 720}, error),
              nullptr);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

TEST_F(QRCodeCapture, ASessionWithoutInputDoesNotRun) {
    // Without an input, startRunning leaves the session stopped.
    session->startRunning();
    EXPECT_FALSE(session->isRunning());
}

}  // namespace

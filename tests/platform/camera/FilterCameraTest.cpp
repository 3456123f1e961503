/*
 * Tests the filter camera against picture files that stand in for devices, with a curves filter
 * feeding a preview view. `makeCamera` installs the given picture cameras, builds a mirrored front
 * camera and chains camera to filter to preview. Tests poll the preview or a `PhotoOutcome` until
 * frames or a photo arrive. They cover the mirrored preview, photos at camera resolution,
 * switching cameras, missing or empty cameras, stopped capture and looping through a folder of
 * frames. The run loop is reset around each test and the screen scale is set to 2.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/CameraFixtures.h"
#include "platform/camera/CameraPreviewView.h"
#include "platform/camera/FilterCamera.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/UIScreen.h"
#include "support/TempDir.h"

namespace {

using camerafixtures::quarters;
using camerafixtures::waitFor;
using camerafixtures::writePicture;
using platform::AVCaptureDevicePosition;
using platform::FilterCamera;

// What a photo's completion brought, from whichever thread it ran on.
class PhotoOutcome {
public:
    // The completion captures `this`, so the outcome must outlive the photo request; each call
    // replaces the last result and counts itself.
    FilterCamera::PhotoCompletion completion() {
        return [this](std::optional<platform::Bytes> jpeg, std::optional<std::string> error) {
            const std::lock_guard lock(mutex_);
            jpeg_ = std::move(jpeg);
            error_ = std::move(error);
            ++calls_;
        };
    }
    int calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    cv::Mat photo() const {
        const std::lock_guard lock(mutex_);
        // Decodes the stored JPEG on demand, or gives an empty picture when none came.
        return jpeg_ ? cv::imdecode(*jpeg_, cv::IMREAD_COLOR) : cv::Mat();
    }
    std::string error() const {
        const std::lock_guard lock(mutex_);
        return error_.value_or("");
    }

private:
    mutable std::mutex mutex_;
    std::optional<platform::Bytes> jpeg_;
    std::optional<std::string> error_;
    int calls_ = 0;
};

class FilterCameraTest : public testing::Test {
protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::UIScreen::mainScreen().setScale(2);
        preview->pictureSink();
    }
    void TearDown() override { platform::RunLoop::main().reset(); }

    // A camera of two picture cameras of four coloured quarters (the back one upside down), whose
    // filter feeds `preview`.
    std::unique_ptr<FilterCamera> makeCamera(std::vector<platform::PictureCamera> cameras) {
        // Replaces any cameras installed by an earlier call in the same test.
        inUse = std::make_unique<camerafixtures::PictureCamerasInUse>(std::move(cameras));
        auto camera = std::make_unique<FilterCamera>(platform::AVCaptureSessionPresetHigh, AVCaptureDevicePosition::Front);
        camera->setHorizontallyMirrorFrontFacingCamera(true);
        // Frames flow from the camera through `filter` into `preview`.
        camera->addTarget(filter);
        filter->addTarget(preview);
        return camera;
    }

    std::vector<platform::PictureCamera> twoCameras() {
        cv::Mat upsideDown;
        // Both pictures are 640 wide and 360 tall; the back one is turned 180 degrees.
        cv::flip(quarters(640, 360), upsideDown, -1);
        return {{writePicture(folder.file("front.png"), quarters(640, 360)), {}, {}},
                {writePicture(folder.file("back.png"), upsideDown), {}, {}}};
    }

    // Reads RGBA pixels of the shown image at column `x` and row `y`.
    cv::Vec4b shownAt(int x, int y) const { return preview->image()->pixels().at<cv::Vec4b>(y, x); }

    testsupport::TempDir folder;
    std::unique_ptr<camerafixtures::PictureCamerasInUse> inUse;
    std::shared_ptr<platform::CurvesFilter> filter = std::make_shared<platform::CurvesFilter>();
    std::shared_ptr<platform::CameraPreviewView> preview =
        std::make_shared<platform::CameraPreviewView>(platform::Rect(0, 0, 50, 100));
};

// RGBA order, fully opaque.
const cv::Vec4b kBlue{0, 0, 255, 255};
const cv::Vec4b kGreen{0, 255, 0, 255};
const cv::Vec4b kRed{255, 0, 0, 255};

TEST_F(FilterCameraTest, ShowsThePortraitMiddleOfTheFrontCameraMirrored) {
    const auto camera = makeCamera(twoCameras());
    camera->startCameraCapture();
    ASSERT_TRUE(camera->isRunning());
    ASSERT_TRUE(waitFor([&] { return preview->picturesShown() > 0; }));

    // A 50 by 100 view at screen scale 2 shows a 100 by 200 pixel image.
    ASSERT_EQ(preview->image()->pixelWidth(), 100);
    ASSERT_EQ(preview->image()->pixelHeight(), 200);
    EXPECT_EQ(preview->image()->scale(), 2);
    // The middle of the frame: green was right of the top's middle; mirrored, it shows left.
    EXPECT_EQ(shownAt(10, 10), kGreen);
    EXPECT_EQ(shownAt(90, 10), kBlue);
    ASSERT_TRUE(waitFor([&] { return preview->picturesShown() > 3; }));
}

TEST_F(FilterCameraTest, TakesAPhotoOfThePortraitPartAtTheCamerasResolution) {
    const auto camera = makeCamera(twoCameras());
    camera->startCameraCapture();
    PhotoOutcome outcome;

    camera->capturePhotoAsJPEGProcessedUpToFilter(filter, outcome.completion());

    ASSERT_TRUE(waitFor([&] { return outcome.calls() == 1; }));
    EXPECT_EQ(outcome.error(), "");
    const cv::Mat photo = outcome.photo();
    // The centred 1:2 part of the 640 by 360 frame, 180 by 360, kept at the camera's resolution
    // rather than scaled to the preview's.
    ASSERT_EQ(photo.size(), cv::Size(180, 360));
    // Decoded as BGR, so index 1 is green and index 0 is blue.
    EXPECT_GT(photo.at<cv::Vec3b>(20, 20)[1], 200);   // green, mirrored to the left
    EXPECT_GT(photo.at<cv::Vec3b>(340, 160)[0], 200);  // white, mirrored to the right
}

TEST_F(FilterCameraTest, SwitchesToTheBackCameraUnmirroredAndBack) {
    const auto camera = makeCamera(twoCameras());
    camera->startCameraCapture();
    ASSERT_TRUE(waitFor([&] { return preview->picturesShown() > 0; }));
    // Kept to check that switching back returns this same device.
    const auto front = camera->inputCamera();

    camera->rotateCamera();
    EXPECT_TRUE(camera->isRunning());
    EXPECT_EQ(camera->cameraPosition(), AVCaptureDevicePosition::Back);
    EXPECT_NE(camera->inputCamera(), front);
    // The back camera's picture is upside down: red (was bottom right) now top left, not mirrored.
    ASSERT_TRUE(waitFor([&] { return shownAt(10, 10) == kRed; }));
    EXPECT_EQ(shownAt(90, 190), kBlue);

    camera->rotateCamera();
    EXPECT_EQ(camera->cameraPosition(), AVCaptureDevicePosition::Front);
    EXPECT_EQ(camera->inputCamera(), front);
}

TEST_F(FilterCameraTest, WithOneCameraASwitchKeepsIt) {
    const auto camera = makeCamera({twoCameras().front()});
    const auto only = camera->inputCamera();
    camera->rotateCamera();
    EXPECT_EQ(camera->inputCamera(), only);
    EXPECT_EQ(camera->cameraPosition(), AVCaptureDevicePosition::Front);
}

TEST_F(FilterCameraTest, WithoutACameraNeverRunsAndEveryPhotoFailsAtOnce) {
    // An empty folder holds no device; the folder is reset before capture starts, so only
    // construction sees it empty.
    platform::AVCaptureDevice::setVideoDeviceFolder(folder.path());
    FilterCamera camera(platform::AVCaptureSessionPresetHigh, AVCaptureDevicePosition::Front);
    platform::AVCaptureDevice::setVideoDeviceFolder("/dev");
    camera.startCameraCapture();
    EXPECT_FALSE(camera.isRunning());
    EXPECT_EQ(camera.inputCamera(), nullptr);
    PhotoOutcome outcome;

    camera.capturePhotoAsJPEGProcessedUpToFilter(filter, outcome.completion());

    // No waiting: without a camera the completion runs before the call returns.
    EXPECT_EQ(outcome.calls(), 1);
    EXPECT_EQ(outcome.error(), "the machine has no camera");
}

TEST_F(FilterCameraTest, ACameraThatDeliversNothingFailsItsPhotos) {
    // The file does not exist, so the camera never has a frame.
    const auto camera = makeCamera({{folder.file("nothing-here.png"), {}, {}}});
    platform::SystemLogCapture log;
    camera->startCameraCapture();
    PhotoOutcome outcome;

    camera->capturePhotoAsJPEGProcessedUpToFilter(filter, outcome.completion());

    ASSERT_TRUE(waitFor([&] { return outcome.calls() == 1; }));
    EXPECT_NE(outcome.error().find("nothing-here.png"), std::string::npos);
    EXPECT_TRUE(log.contains("nothing-here.png"));
    PhotoOutcome later;
    camera->capturePhotoAsJPEGProcessedUpToFilter(filter, later.completion());
    // Once the camera has failed, later photos fail at once.
    EXPECT_EQ(later.calls(), 1);
}

TEST_F(FilterCameraTest, StoppedCaptureTakesNoPhoto) {
    const auto camera = makeCamera(twoCameras());
    camera->startCameraCapture();
    camera->stopCameraCapture();
    EXPECT_FALSE(camera->isRunning());
    PhotoOutcome outcome;

    camera->capturePhotoAsJPEGProcessedUpToFilter(filter, outcome.completion());

    // Stopped capture fails the photo at once, without waiting.
    EXPECT_EQ(outcome.calls(), 1);
    EXPECT_EQ(outcome.error(), "the camera is not capturing");
}

TEST_F(FilterCameraTest, PlaysTheFramesOfAFolderInALoop) {
    platform::SystemLogCapture log;
    // Scalar(255, 0, 0) is blue in OpenCV's BGR order, and frame3's Scalar(0, 0, 255) is red.
    writePicture(folder.file("frame1.png"), cv::Mat(90, 160, CV_8UC3, cv::Scalar(255, 0, 0)));
    ASSERT_TRUE(platform::writeFileAtomically(folder.file("frame2.jpg"), "not a picture"));
    writePicture(folder.file("frame3.png"), cv::Mat(90, 160, CV_8UC3, cv::Scalar(0, 0, 255)));
    const auto camera = makeCamera({{folder.path(), {}, {}}});
    camera->startCameraCapture();

    // Checks for an image first, since none may be shown yet.
    ASSERT_TRUE(waitFor([&] { return preview->image() && shownAt(50, 100) == kBlue; }));
    ASSERT_TRUE(waitFor([&] { return shownAt(50, 100) == kRed; }));
    // Blue again after red shows playback wrapped around past the undecodable frame.
    ASSERT_TRUE(waitFor([&] { return shownAt(50, 100) == kBlue; }));
    EXPECT_TRUE(log.contains("frame2.jpg does not decode"));
}

}  // namespace

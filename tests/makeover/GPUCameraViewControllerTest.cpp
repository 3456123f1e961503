/*
 * Drives the camera screen through the makeover harness. It covers the stacking of preview,
 * overlay and controls, the curves-filtered preview, and taking a photo into the session and
 * moving on to the course screen. It also covers the no-image alert, the flash cycle with its
 * behaviour across camera switches and lock failures, the face overlay placed from scripted face
 * records, and the tap-to-focus marker with the device's focus and exposure points. Scripted
 * cameras and the scripted face finder in `faces` shape each case. waitFor polls for results that
 * arrive asynchronously.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MakeoverScreensHarness.h"
#include "makeover/CourseViewController.h"
#include "makeover/GPUCameraViewController.h"
#include "makeover/ViewController.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/CATransform3D.h"
#include "platform/ui/UIApplication.h"

namespace makeoverscreens {
namespace {

using platform::AVCaptureFlashMode;
using velorin::GPUCameraViewController;

// Gives the child's position in parent's direct subviews, where later means further up the list. A
// child that is missing yields subviews.size(), so checking that an index is below the count also
// proves the child is present.
std::size_t indexIn(const platform::UIView& parent, const platform::UIView* child) {
    const auto& subviews = parent.subviews();
    return static_cast<std::size_t>(
        std::find_if(subviews.begin(), subviews.end(), [child](const auto& view) { return view.get() == child; }) -
        subviews.begin());
}

// Takes the camera by value and returns the changed copy, so a scripted camera can be wrapped
// inline.
platform::PictureCamera withFlash(platform::PictureCamera camera) {
    camera.abilities.hasFlash = true;
    return camera;
}

using CameraScreen = MakeoverScreensTest;

TEST_F(CameraScreen, LaysThePreviewUnderTheOverlayUnderTheControls) {
    // The overlay as the screen sets it up, before the first picture's face data changes it.
    faces->hold();
    const auto camera = openCameraScreen();
    ASSERT_NE(camera, nullptr);
    const platform::UIView& root = *camera->view();

    // The preview fills the 375x667-point screen.
    EXPECT_EQ(camera->cameraView()->frame(), platform::Rect(0, 0, 375, 667));
    const std::size_t preview = indexIn(root, camera->cameraView().get());
    const std::size_t overlay = indexIn(root, camera->faceFrame().get());
    const std::size_t top = indexIn(root, camera->TopContainerView().get());
    const std::size_t bottom = indexIn(root, camera->BottomContainerView().get());
    EXPECT_LT(preview, overlay);
    EXPECT_LT(overlay, top);
    EXPECT_LT(top, bottom);
    // The bottom container has a real index, so the chain of comparisons above covers four present
    // views.
    EXPECT_LT(bottom, root.subviews().size());
    EXPECT_EQ(camera->photoBtn()->superview(), camera->BottomContainerView());
    EXPECT_EQ(camera->cancleBtn()->superview(), camera->BottomContainerView());
    EXPECT_EQ(camera->albumBtn()->superview(), camera->BottomContainerView());
    EXPECT_TRUE(camera->albumBtn()->isUserInteractionEnabled());
    EXPECT_EQ(camera->switchCameraBtn()->superview(), camera->TopContainerView());
    EXPECT_EQ(camera->flashBtn()->superview(), camera->TopContainerView());

    EXPECT_EQ(camera->faceFrame()->frame(), platform::Rect(0, 0, 0, 0));
    EXPECT_EQ(camera->faceFrame()->image(), platform::UIImage::imageNamed("faceFrame_0"));
    EXPECT_FALSE(camera->faceFrame()->isHidden());
    ASSERT_NE(camera->focusLayer(), nullptr);
    EXPECT_TRUE(camera->focusLayer()->isHidden());
    EXPECT_EQ(camera->focusLayer()->superview(), camera->cameraView());
    EXPECT_EQ(camera->flashBtn()->currentImage(), platform::UIImage::imageNamed("flashing_off"));
    EXPECT_TRUE(platform::UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_TRUE(makeoverStack()->isNavigationBarHidden());
}

TEST_F(CameraScreen, ShowsTheCameraThroughTheCurvesFilterWhileItIsShown) {
    const auto camera = openCameraScreen();
    EXPECT_FALSE(camera->filter1()->isIdentity());
    EXPECT_TRUE(camera->videoCamera()->isRunning());
    // Waiting for more than two pictures shows the preview keeps updating, not just that one frame
    // arrived.
    ASSERT_TRUE(waitFor([&] { return camera->cameraView()->picturesShown() > 2; }));
    // 750x1334 pixels is twice the 375x667-point screen on each side.
    EXPECT_EQ(camera->cameraView()->image()->pixelWidth(), 750);
    EXPECT_EQ(camera->cameraView()->image()->pixelHeight(), 1334);

    tap(*camera->cancleBtn());
    EXPECT_FALSE(camera->videoCamera()->isRunning());
}

TEST_F(CameraScreen, ThePhotoGoesToTheSessionAndOpensTheUploadScreenWithCaptureStopped) {
    const auto camera = openCameraScreen();
    platform::SystemLogCapture log;

    tap(*camera->photoBtn());
    // The photo hand-off completes asynchronously. The course screen reaching the top marks its
    // end.
    ASSERT_TRUE(waitFor([this] { return std::dynamic_pointer_cast<velorin::CourseViewController>(topScreen()) != nullptr; }));

    ASSERT_NE(session->getImage(), nullptr);
    EXPECT_EQ(session->getImage()->pixelWidth(), 160);
    EXPECT_EQ(session->getImage()->pixelHeight(), 284);
    // The logged size matches the image stored in the session.
    EXPECT_TRUE(log.contains("originImage:{160, 284}"));
    EXPECT_FALSE(camera->videoCamera()->isRunning());
    EXPECT_EQ(makeoverStack()->viewControllers().size(), 3U);
}

TEST_F(CameraScreen, ACaptureErrorTakesTheUserBackToTheStartPage) {
    // The only camera is scripted so that its capture fails, which sends the photo tap to the
    // no-image alert.
    useCameras({{files.file("gone.png"), {}, {}}});
    const auto camera = openCameraScreen();

    tap(*camera->photoBtn());
    ASSERT_TRUE(waitFor([this] { return alert().has_value(); }));
    EXPECT_EQ(alert()->title, "无图像");
    EXPECT_EQ(alert()->message, "未获取到拍照图像");
    // Answering the alert returns to the start page, and the session stays without an image.
    answerAlert();

    EXPECT_NE(std::dynamic_pointer_cast<velorin::ViewController>(topScreen()), nullptr);
    EXPECT_EQ(session->getImage(), nullptr);
}

TEST_F(CameraScreen, WithoutFlashTheFlashButtonSaysSo) {
    const auto camera = openCameraScreen();
    tap(*camera->flashBtn());

    // Checked without waitFor, because this alert is already up when the tap returns.
    ASSERT_TRUE(alert().has_value());
    EXPECT_EQ(alert()->title, "不支持");
    EXPECT_EQ(alert()->message, "未检测到闪光灯");
    answerAlert();
    EXPECT_EQ(topScreen(), camera);
    EXPECT_EQ(camera->flashBtn()->currentImage(), platform::UIImage::imageNamed("flashing_off"));
}

TEST_F(CameraScreen, WithFlashTheButtonCyclesAutoOnOff) {
    useCameras({withFlash(cameraShowing(astronautSelfie()))});
    const auto camera = openCameraScreen();
    const auto device = camera->videoCamera()->inputCamera();
    EXPECT_EQ(device->flashMode(), AVCaptureFlashMode::Off);

    // Each tap moves Off to Auto to On to Off. The final Auto shows the cycle wraps around. After
    // every tap the device must be unlocked again and the button enabled.
    const std::vector<std::pair<AVCaptureFlashMode, std::string>> cycle{
        {AVCaptureFlashMode::Auto, "flashing_auto"}, {AVCaptureFlashMode::On, "flashing_on"},
        {AVCaptureFlashMode::Off, "flashing_off"}, {AVCaptureFlashMode::Auto, "flashing_auto"}};
    for (const auto& [mode, image] : cycle) {
        tap(*camera->flashBtn());
        EXPECT_EQ(device->flashMode(), mode);
        EXPECT_EQ(camera->flashBtn()->currentImage(), platform::UIImage::imageNamed(image)) << image;
        EXPECT_TRUE(camera->flashBtn()->isEnabled());
        EXPECT_FALSE(device->isLockedForConfiguration());
    }
    EXPECT_FALSE(alert().has_value());
}

TEST_F(CameraScreen, ASwitchSetsACameraWithFlashToOffAndLeavesOneWithoutUntouched) {
    // The front camera has a flash and the back one has none.
    useCameras({withFlash(cameraShowing(astronautSelfie(), "front.png")), cameraShowing(astronautSelfie(), "back.png")});
    const auto camera = openCameraScreen();
    const auto front = camera->videoCamera()->inputCamera();
    // Two taps move the front flash from Off through Auto to On.
    tap(*camera->flashBtn());
    tap(*camera->flashBtn());
    ASSERT_EQ(front->flashMode(), AVCaptureFlashMode::On);

    tap(*camera->switchCameraBtn());
    EXPECT_EQ(camera->videoCamera()->cameraPosition(), platform::AVCaptureDevicePosition::Back);
    EXPECT_EQ(camera->flashBtn()->currentImage(), platform::UIImage::imageNamed("flashing_off"));
    // Switching away leaves the front device's mode alone. The button shows off because the back
    // camera has no flash, and a tap on it raises the alert.
    EXPECT_EQ(front->flashMode(), AVCaptureFlashMode::On);
    tap(*camera->flashBtn());
    ASSERT_TRUE(alert().has_value());
    answerAlert();

    tap(*camera->switchCameraBtn());
    EXPECT_EQ(camera->videoCamera()->inputCamera(), front);
    // Switching back to the camera with a flash sets its mode to Off.
    EXPECT_EQ(front->flashMode(), AVCaptureFlashMode::Off);
    EXPECT_EQ(camera->flashBtn()->currentImage(), platform::UIImage::imageNamed("flashing_off"));
}

TEST_F(CameraScreen, AFlashThatCannotBeLockedKeepsItsModeAndImage) {
    platform::PictureCamera busy = withFlash(cameraShowing(astronautSelfie()));
    // Locking this camera fails with the given message, which the screen writes to the system log.
    busy.lockFailure = "the camera is busy";
    useCameras({busy});
    const auto camera = openCameraScreen();
    platform::SystemLogCapture log;

    tap(*camera->flashBtn());

    // The mode stays Off instead of moving to Auto, and the image agrees.
    EXPECT_EQ(camera->videoCamera()->inputCamera()->flashMode(), AVCaptureFlashMode::Off);
    EXPECT_EQ(camera->flashBtn()->currentImage(), platform::UIImage::imageNamed("flashing_off"));
    EXPECT_TRUE(camera->flashBtn()->isEnabled());
    EXPECT_TRUE(log.contains("the camera is busy"));
}

TEST_F(CameraScreen, FaceRecordsPlaceTheOverlayOnTheFaceAndASwitchHidesItUntilTheNext) {
    useCameras({cameraShowing(astronautSelfie(), "front.png"), cameraShowing(astronautSelfie(), "back.png")});
    // The scripted finder looks at pictures 100 wide.
    faces->answer({platform::FoundFace{cv::Rect2d(20, 40, 60, 60), 272, 3}});
    const auto camera = openCameraScreen();

    ASSERT_TRUE(waitFor([&] { return camera->faceFrame()->frame().size.width > 0; }));
    const platform::Rect frame = camera->faceFrame()->frame();
    // The picture height comes from the finder rather than being fixed, because only the width is
    // known to be 100.
    const double height = faces->lastPictureSize().height;
    ASSERT_EQ(faces->lastPictureSize().width, 100);
    // x and box height scale by 375/100, y and box width by 667/height. For example, x is
    // 20/100*375 = 75 and the box height is 60/100*375 = 225.
    EXPECT_NEAR(frame.origin.x, 20.0 / 100 * 375, 0.01);
    EXPECT_NEAR(frame.origin.y, 40.0 / height * 667, 0.01);
    EXPECT_NEAR(frame.size.width, 60.0 / height * 667, 0.01);
    EXPECT_NEAR(frame.size.height, 60.0 / 100 * 375, 0.01);
    EXPECT_EQ(camera->faceFrame()->image(), platform::UIImage::imageNamed("faceFrame_1"));
    EXPECT_EQ(camera->guidance().faceID, 1);

    // Holding stops the next picture at the finder, so no new record can arrive during the switch.
    faces->hold();
    // Once a picture waits in the finder, the records of the pictures before it are on screen.
    const int seen = faces->picturesSeen();
    ASSERT_TRUE(waitFor([&] { return faces->picturesSeen() > seen; }));
    // Running the main loop until idle puts the earlier records on screen first, so none of them
    // can show the overlay again after the tap.
    platform::RunLoop::main().runUntilIdle();
    tap(*camera->switchCameraBtn());
    EXPECT_TRUE(camera->faceFrame()->isHidden());
    EXPECT_TRUE(camera->switchCameraBtn()->isEnabled());
    faces->release();
    // After release, the next record from the back camera shows the overlay again.
    ASSERT_TRUE(waitFor([&] { return !camera->faceFrame()->isHidden(); }));
    EXPECT_EQ(camera->videoCamera()->cameraPosition(), platform::AVCaptureDevicePosition::Back);
}

TEST_F(CameraScreen, WithoutAFaceTheOverlayShrinksToNothing) {
    faces->answer({platform::FoundFace{cv::Rect2d(20, 40, 60, 60), 272, 3}});
    const auto camera = openCameraScreen();
    ASSERT_TRUE(waitFor([&] { return camera->faceFrame()->frame().size.width > 0; }));

    // An empty answer means no face, so the frame shrinks to zero and the image becomes
    // faceFrame_small. faceID stays 1 from the earlier face.
    faces->answer({});
    ASSERT_TRUE(waitFor([&] { return camera->faceFrame()->frame().size.width == 0; }));
    EXPECT_EQ(camera->faceFrame()->frame(), platform::Rect(0, 0, 0, 0));
    EXPECT_EQ(camera->faceFrame()->image(), platform::UIImage::imageNamed("faceFrame_small"));
    EXPECT_EQ(camera->guidance().faceID, 1);
}

TEST_F(CameraScreen, ATapOnThePreviewShowsTheShrinkingMarkerAndIgnoresTapsUntilItHides) {
    const auto camera = openCameraScreen();
    const auto marker = camera->focusLayer();

    window->tap({100, 300});
    EXPECT_FALSE(marker->isHidden());
    EXPECT_EQ(marker->center(), (platform::Point{100, 300}));
    // The marker starts at scale 2 and animates to scale 1. With removedOnCompletion false and
    // fill mode forwards, it holds the final scale.
    EXPECT_EQ(marker->transform(), platform::AffineTransform::makeScale(2, 2));
    const platform::CAAnimation* shrink = marker->layer().animationForKey("animation");
    ASSERT_NE(shrink, nullptr);
    EXPECT_EQ(shrink->keyPath, "transform");
    EXPECT_EQ(shrink->toValue, platform::AnimationValue(platform::CATransform3DMakeScale(1, 1, 1)));
    EXPECT_EQ(shrink->duration, 0.2);
    EXPECT_EQ(shrink->repeatCount, 1);
    EXPECT_FALSE(shrink->removedOnCompletion);
    EXPECT_EQ(shrink->fillMode, platform::CAFillMode::Forwards);
    // The preview stops taking taps while the marker shows, which is why the next tap leaves the
    // centre unchanged.
    EXPECT_FALSE(camera->cameraView()->isUserInteractionEnabled());

    window->tap({200, 400});
    EXPECT_EQ(marker->center(), (platform::Point{100, 300}));

    // After 0.69 s, the 0.2 s animation plus 0.49 s, the marker is still shown. Another 0.01 s,
    // 0.7 s in total, hides it and lets taps through again.
    platform::RunLoop::main().advance(0.2 + 0.49);
    EXPECT_FALSE(marker->isHidden());
    platform::RunLoop::main().advance(0.01);
    EXPECT_TRUE(marker->isHidden());
    EXPECT_TRUE(camera->cameraView()->isUserInteractionEnabled());
    window->tap({200, 400});
    EXPECT_EQ(marker->center(), (platform::Point{200, 400}));
}

TEST_F(CameraScreen, ACameraThatFocusesOnAPointFocusesAndExposesWhereTapped) {
    platform::PictureCamera focusing = cameraShowing(astronautSelfie());
    focusing.abilities.focusModes = {platform::AVCaptureFocusMode::AutoFocus};
    focusing.abilities.focusPointOfInterestSupported = true;
    focusing.abilities.exposureModes = {platform::AVCaptureExposureMode::ContinuousAutoExposure};
    focusing.abilities.exposurePointOfInterestSupported = true;
    useCameras({focusing});
    const auto camera = openCameraScreen();

    // The point of interest is the tap divided by the screen size: 75/375 = 0.2 and 500.25/667 =
    // 0.75.
    window->tap({75, 500.25});

    const auto device = camera->videoCamera()->inputCamera();
    EXPECT_EQ(device->focusPointOfInterest(), (platform::Point{75.0 / 375, 500.25 / 667}));
    EXPECT_EQ(device->focusMode(), platform::AVCaptureFocusMode::AutoFocus);
    EXPECT_EQ(device->exposurePointOfInterest(), (platform::Point{75.0 / 375, 500.25 / 667}));
    EXPECT_EQ(device->exposureMode(), platform::AVCaptureExposureMode::ContinuousAutoExposure);
    // The device is locked only while it is configured and unlocked afterwards.
    EXPECT_FALSE(device->isLockedForConfiguration());
}

TEST_F(CameraScreen, ACameraWithoutAFocusPointOnlyShowsTheMarkerAndOneThatCannotBeLockedSaysWhy) {
    const auto camera = openCameraScreen();
    window->tap({75, 500});
    EXPECT_FALSE(camera->focusLayer()->isHidden());
    // A camera without point-of-interest support keeps its (0.5, 0.5) default, and only the marker
    // reacts.
    EXPECT_EQ(camera->videoCamera()->inputCamera()->focusPointOfInterest(), (platform::Point{0.5, 0.5}));

    platform::PictureCamera busy = cameraShowing(astronautSelfie());
    busy.abilities.focusModes = {platform::AVCaptureFocusMode::AutoFocus};
    busy.abilities.focusPointOfInterestSupported = true;
    busy.lockFailure = "the camera is busy";
    useCameras({busy});
    // The first camera screen is dismissed so that a new one opens with the newly scripted camera.
    makeoverStack()->dismissViewControllerAnimated(false);
    const auto other = openCameraScreen();
    platform::SystemLogCapture log;
    window->tap({75, 500});
    // The failed lock is logged with an "ERROR = " prefix, and the marker still shows.
    EXPECT_TRUE(log.contains("ERROR = the camera is busy"));
    EXPECT_FALSE(other->focusLayer()->isHidden());
}

}  // namespace
}  // namespace makeoverscreens

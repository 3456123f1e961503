/*
 * Tests camera discovery, permission and configuration. The VideoDeviceFolder fixture points
 * AVCaptureDevice at a temporary folder of plain files instead of /dev. It checks which names
 * count as nodes, their numeric order and the permission derived from them. The V4l2FrameSource
 * tests cover a missing path and a file that is no camera. PictureCamerasInUse installs picture
 * cameras whose position, flash, permission and lock failure are checked, along with settings that
 * take effect only while locked and only where the camera has the ability.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/CameraFixtures.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/camera/V4l2Devices.h"
#include "platform/camera/V4l2FrameSource.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

namespace {

using platform::AVAuthorizationStatus;
using platform::AVCaptureDevice;
using platform::AVCaptureDevicePosition;
using platform::AVCaptureFlashMode;
using platform::AVMediaType;

class VideoDeviceFolder : public testing::Test {
protected:
    void SetUp() override { AVCaptureDevice::setVideoDeviceFolder(folder_.path()); }
    // Restores /dev so later tests see the real device folder.
    void TearDown() override { AVCaptureDevice::setVideoDeviceFolder("/dev"); }

    void addNode(const std::string& name) { ASSERT_TRUE(platform::writeFileAtomically(folder_.file(name), "")); }

    testsupport::TempDir folder_;
};

TEST_F(VideoDeviceFolder, WithoutNodesHasNoCameraAndPermissionIsNotDetermined) {
    // A name that is not video followed by a number is not a node.
    addNode("video-loopback.conf");
    EXPECT_TRUE(AVCaptureDevice::devices().empty());
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaType::Video),
              AVAuthorizationStatus::NotDetermined);
}

TEST_F(VideoDeviceFolder, ListsNodesByNumberAndSkipsThoseThatCaptureNothing) {
    // videoX and vbi0 are left out, and numeric order puts video10 after video2, unlike string
    // order.
    for (const char* name : {"video10", "video2", "video0", "videoX", "vbi0"}) {
        addNode(name);
    }
    EXPECT_EQ(platform::videoDeviceNodes(folder_.path()),
              (std::vector<std::string>{folder_.file("video0"), folder_.file("video2"), folder_.file("video10")}));
    // Plain files answer no V4L2 question: no camera among them.
    EXPECT_TRUE(AVCaptureDevice::devices().empty());
    // The nodes exist and can be opened, so permission is Authorized even though none of them is a
    // camera.
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaType::Video), AVAuthorizationStatus::Authorized);
}

TEST_F(VideoDeviceFolder, NodesThatRefuseTheUserMeanPermissionDenied) {
    // The superuser ignores permission bits, so mode 0 would not refuse it.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may open every node";
    }
    addNode("video0");
    ASSERT_EQ(::chmod(folder_.file("video0").c_str(), 0), 0);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaType::Video), AVAuthorizationStatus::Denied);
}

TEST(V4l2FrameSource, ThatIsMissingSaysSoAndDeliversNothing) {
    platform::V4l2FrameSource source("/dev/video-that-is-not-there", cv::Size(1280, 720));
    const std::optional<std::string> problem = source.open();
    ASSERT_TRUE(problem.has_value());
    // The problem text names the reason the open failed.
    EXPECT_NE(problem->find("does not exist"), std::string::npos);
    EXPECT_FALSE(source.read().has_value());
}

TEST(V4l2FrameSource, ThatIsNoCameraCannotBeOpened) {
    testsupport::TempDir folder;
    ASSERT_TRUE(platform::writeFileAtomically(folder.file("video0"), "not a camera"));
    platform::V4l2FrameSource source(folder.file("video0"), cv::Size(1280, 720));
    EXPECT_TRUE(source.open().has_value());
    EXPECT_FALSE(source.read().has_value());
}

TEST(PictureCameras, AreTheMachinesCamerasFrontFirstAndAuthorised) {
    // Each entry gives a path, which becomes the uniqueID, then abilities and a lock error; the
    // {true} abilities give the second camera its flash.
    const camerafixtures::PictureCamerasInUse cameras({{"/front.png", {}, {}}, {"/back.png", {true}, {}}});

    const auto devices = AVCaptureDevice::devices();

    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices[0]->uniqueID(), "/front.png");
    EXPECT_EQ(devices[0]->position(), AVCaptureDevicePosition::Front);
    EXPECT_FALSE(devices[0]->hasFlash());
    EXPECT_EQ(devices[1]->position(), AVCaptureDevicePosition::Back);
    EXPECT_TRUE(devices[1]->hasFlash());
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaType::Video), AVAuthorizationStatus::Authorized);
}

TEST(PictureCameras, StandForTheDevicesPermissionToo) {
    platform::PictureCamera refused{"/front.png", {}, {}};
    // The camera's own authorization replaces the status the folder would give.
    refused.authorization = AVAuthorizationStatus::Restricted;
    const camerafixtures::PictureCamerasInUse cameras({refused});
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaType::Video), AVAuthorizationStatus::Restricted);
}

TEST(AVCaptureDevice, ChangesSettingsOnlyWhileLockedAndOnlyThoseItHas) {
    platform::AVCaptureDeviceAbilities abilities;
    abilities.hasFlash = true;
    const camerafixtures::PictureCamerasInUse cameras({{"/front.png", abilities, {}}});
    const auto device = AVCaptureDevice::devices().at(0);
    platform::SystemLogCapture log;

    // A change made without the lock is ignored and logged with "without locking".
    device->setFlashMode(AVCaptureFlashMode::On);
    EXPECT_EQ(device->flashMode(), AVCaptureFlashMode::Off);
    EXPECT_TRUE(log.contains("without locking"));

    ASSERT_TRUE(device->lockForConfiguration());
    device->setFlashMode(AVCaptureFlashMode::Auto);
    // The default abilities include neither AutoFocus nor a focus point, so these two calls leave
    // the continuous mode and the centre point 0.5, 0.5.
    device->setFocusMode(platform::AVCaptureFocusMode::AutoFocus);
    device->setFocusPointOfInterest({0.2, 0.3});
    device->unlockForConfiguration();

    EXPECT_EQ(device->flashMode(), AVCaptureFlashMode::Auto);
    EXPECT_EQ(device->focusMode(), platform::AVCaptureFocusMode::ContinuousAutoFocus);
    EXPECT_EQ(device->focusPointOfInterest(), (platform::Point{0.5, 0.5}));
    EXPECT_FALSE(device->isLockedForConfiguration());
}

TEST(AVCaptureDevice, FocusesAndExposesOnAPointWhereItCan) {
    platform::AVCaptureDeviceAbilities abilities;
    // With these abilities declared, the same kinds of calls now take effect.
    abilities.focusModes = {platform::AVCaptureFocusMode::AutoFocus};
    abilities.focusPointOfInterestSupported = true;
    abilities.exposureModes = {platform::AVCaptureExposureMode::ContinuousAutoExposure};
    abilities.exposurePointOfInterestSupported = true;
    const camerafixtures::PictureCamerasInUse cameras({{"/front.png", abilities, {}}});
    const auto device = AVCaptureDevice::devices().at(0);

    ASSERT_TRUE(device->lockForConfiguration());
    device->setFocusPointOfInterest({0.25, 0.75});
    device->setFocusMode(platform::AVCaptureFocusMode::AutoFocus);
    device->setExposurePointOfInterest({0.25, 0.75});
    device->setExposureMode(platform::AVCaptureExposureMode::ContinuousAutoExposure);
    device->unlockForConfiguration();

    EXPECT_EQ(device->focusPointOfInterest(), (platform::Point{0.25, 0.75}));
    EXPECT_EQ(device->focusMode(), platform::AVCaptureFocusMode::AutoFocus);
    EXPECT_EQ(device->exposurePointOfInterest(), (platform::Point{0.25, 0.75}));
    EXPECT_EQ(device->exposureMode(), platform::AVCaptureExposureMode::ContinuousAutoExposure);
}

TEST(AVCaptureDevice, ThatCannotBeLockedSaysWhy) {
    const camerafixtures::PictureCamerasInUse cameras({{"/front.png", {}, "the camera is busy"}});
    const auto device = AVCaptureDevice::devices().at(0);
    std::string error;
    // The out-parameter receives the lock error the camera was given.
    EXPECT_FALSE(device->lockForConfiguration(&error));
    EXPECT_EQ(error, "the camera is busy");
    EXPECT_FALSE(device->isLockedForConfiguration());
}

}  // namespace

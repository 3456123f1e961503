#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core/mat.hpp>

#include "UploadScreenHarness.h"
#include "app/AppDelegate.h"
#include "makeover/GPUCameraViewController.h"
#include "makeover/ViewController.h"
#include "platform/camera/AVCaptureDevice.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/CameraFixtures.h"
#include "support/TempDir.h"

namespace makeoverscreens {

// The astronaut portrait cut as a selfie: her face fills the middle of a portrait picture (BGR),
// turned by `degrees` counter-clockwise.
cv::Mat astronautSelfie(double degrees = 0);

// A user's view of the makeover's first screens: a visible window whose root navigation stack holds
// a stand-in for the home screen, the application's delegate with its session, a manual clock,
// fresh documents and settings, the app's resources with every server address on the discard port,
// one picture camera showing the astronaut selfie, and a pictures folder that does not exist yet. Face metadata comes from a scripted finder
// that finds no face unless told to.
class MakeoverScreensTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The machine's cameras from now on.
    void useCameras(std::vector<platform::PictureCamera> cameras);
    // A picture camera showing the picture, written to a file of the test's.
    platform::PictureCamera cameraShowing(const cv::Mat& bgr, const std::string& name = "camera.png") const;

    // As the home screen does: a new start page at the root of its own stack, presented.
    std::shared_ptr<velorin::ViewController> openStartPage();
    // Touches woman (or man) on the start page and lets the camera screen's push end.
    std::shared_ptr<velorin::GPUCameraViewController> openCameraScreen(bool man = false);
    // The start page's stack, when it is presented.
    std::shared_ptr<platform::UINavigationController> makeoverStack() const;
    std::shared_ptr<platform::UIViewController> topScreen() const;

    // Touches the window at the view's centre, then lets what follows run.
    void tap(const platform::UIView& view);
    void tapAt(platform::Point point);
    // Runs what is due, then lets every transition end.
    void settle();
    static bool waitFor(const std::function<bool()>& condition);
    std::optional<platform::VisibleAlert> alert() const { return platform::visibleAlert(*window); }
    // Touches the button of the alert on show.
    void answerAlert(std::size_t button = 0);

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<velorin::AppDelegate> session;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> home;
    std::shared_ptr<camerafixtures::ScriptedFaceFinder> faces = std::make_shared<camerafixtures::ScriptedFaceFinder>();
    testsupport::TempDir files;

private:
    std::unique_ptr<testsupport::TempDir> dataRoot_;
    std::unique_ptr<uploadscreen::TestBundle> bundle_;
    std::string previousResources_;
};

}  // namespace makeoverscreens

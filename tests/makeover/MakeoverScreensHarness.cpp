#include "MakeoverScreensHarness.h"

#include <opencv2/imgproc.hpp>

#include "FaceImages.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"

namespace makeoverscreens {

cv::Mat astronautSelfie(double degrees) {
    cv::Mat bgr;
    cv::cvtColor(faceimages::astronautRGBA(), bgr, cv::COLOR_RGBA2BGR);
    cv::Mat turned;
    // Turns about the point (228, 120) at scale 1, so sizes stay the same.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(228, 120), degrees, 1.0);
    // Replicating the border fills the corners the turn uncovers with edge pixels instead of
    // black.
    cv::warpAffine(bgr, turned, turn, bgr.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // A 160 by 284 crop, about the 375 by 667 screen's proportion; clone makes it own its pixels
    // instead of viewing the turned image.
    return turned(cv::Rect(148, 0, 160, 284)).clone();
}

void MakeoverScreensTest::SetUp() {
    dataRoot_ = uploadscreen::freshDataRoot();
    previousResources_ = platform::Bundle::main().resourcePath();
    platform::Map parameters = uploadscreen::sourceParameters();
    // The parameters are rewritten before the bundle is written, so the screens read the rewritten
    // addresses.
    uploadscreen::rewriteAddresses(parameters, "127.0.0.1:8765", "127.0.0.1:9");
    bundle_ = std::make_unique<uploadscreen::TestBundle>(parameters);
    platform::Bundle::main().setResourcePath(bundle_->path());

    // Clock, run loop and screen size are set before any screen exists, since screens read them as
    // they load.
    platform::installClock(clock);
    platform::RunLoop::main().reset();
    platform::UIScreen::mainScreen().setBounds(platform::Rect(0, 0, 375, 667));
    platform::UIScreen::mainScreen().setScale(2);
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
    platform::FaceFinder::install(faces);
    useCameras({cameraShowing(astronautSelfie())});
    platform::PicturesFolder::setPath(files.file("Pictures"));

    // The delegate is in place before the window and home exist, so screens that refer back to it
    // find it.
    session = std::make_shared<velorin::AppDelegate>();
    platform::UIApplication::sharedApplication().setDelegate(session);
    session->setDeviceInfo(platform::makeSharedMap(
        {{"UUID", "0123456789ABCDEF"}, {"deviceType", "x86_64"}, {"systemVersion", "12"}, {"appVersion", "1.0.0"}}));

    window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
    window->makeKeyAndVisible();
    home = platform::UINavigationController::initWithRootViewController(std::make_shared<platform::UIViewController>());
    window->setRootViewController(home);
    // Lets the loading work queued by the setup run before a test begins.
    settle();
}

void MakeoverScreensTest::TearDown() {
    // A face finder still held would keep a screen's queue from ending.
    faces->release();
    // Leaving the window stops every camera: the screens presented over the home stand-in first.
    home->dismissViewControllerAnimated(false);
    window->setRootViewController(nullptr);
    platform::RunLoop::main().reset();
    platform::UIApplication::sharedApplication().setDelegate(nullptr);
    platform::UIApplication::sharedApplication().setStatusBarHidden(false);
    // An empty camera list leaves no picture camera behind for the next test.
    platform::AVCaptureDevice::usePictureCameras({});
    platform::AVCaptureDevice::setVideoDeviceFolder("/dev");
    platform::FaceFinder::install(nullptr);
    platform::PicturesFolder::setPath("");
    platform::installClock(nullptr);
    platform::Bundle::main().setResourcePath(previousResources_);
    platform::UserDefaults::resetStandardForTesting();
    platform::AppFolders::setDataRoot("");
}

void MakeoverScreensTest::useCameras(std::vector<platform::PictureCamera> cameras) {
    platform::AVCaptureDevice::usePictureCameras(std::move(cameras));
}

platform::PictureCamera MakeoverScreensTest::cameraShowing(const cv::Mat& bgr, const std::string& name) const {
    // Writes the picture under the given name in the test's files folder and returns a camera
    // showing that file.
    return {camerafixtures::writePicture(files.file(name), bgr), {}, {}};
}

std::shared_ptr<velorin::ViewController> MakeoverScreensTest::openStartPage() {
    auto start = std::make_shared<velorin::ViewController>();
    // Presented over whatever is on top of home; settle runs the animation through.
    home->topViewController()->presentViewController(platform::UINavigationController::initWithRootViewController(start),
                                                     true);
    settle();
    return start;
}

std::shared_ptr<velorin::GPUCameraViewController> MakeoverScreensTest::openCameraScreen(bool man) {
    const auto start = openStartPage();
    tap(man ? *start->ManStartBtn() : *start->WomanStartBtn());
    // Null if the tap did not lead to the camera screen.
    return std::dynamic_pointer_cast<velorin::GPUCameraViewController>(topScreen());
}

std::shared_ptr<platform::UINavigationController> MakeoverScreensTest::makeoverStack() const {
    // Null when nothing is presented over home or the presented screen is not a navigation stack.
    return std::dynamic_pointer_cast<platform::UINavigationController>(home->presentedViewController());
}

std::shared_ptr<platform::UIViewController> MakeoverScreensTest::topScreen() const {
    const auto stack = makeoverStack();
    return stack ? stack->topViewController() : nullptr;
}

void MakeoverScreensTest::tap(const platform::UIView& view) {
    // A null target view converts to window coordinates, where the window's tap is aimed.
    const platform::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    tapAt({frame.midX(), frame.midY()});
}

void MakeoverScreensTest::tapAt(platform::Point point) {
    window->tap(point);
    settle();
}

// Runs what is queued, moves time on one second so short timers and animations fall due, then runs
// what they queued in turn.
void MakeoverScreensTest::settle() {
    platform::RunLoop::main().runUntilIdle();
    platform::RunLoop::main().advance(1.0);
    platform::RunLoop::main().runUntilIdle();
}

bool MakeoverScreensTest::waitFor(const std::function<bool()>& condition) {
    // Pumps the loop for at most 10 seconds and answers whether the condition came true.
    return platform::RunLoop::main().runUntil(condition, 10.0);
}

void MakeoverScreensTest::answerAlert(std::size_t button) {
    const std::optional<platform::VisibleAlert> shown = alert();
    // A failed assertion returns from this helper, so no tap is attempted when no alert is shown.
    ASSERT_TRUE(shown.has_value()) << "no alert on show";
    tapAt(shown->buttonCentre(button));
}

}  // namespace makeoverscreens

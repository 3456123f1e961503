/*
 * Tests the QR reading screen, pushed onto a navigation stack with the machine's camera replaced
 * by still pictures. useCamera writes a picture into a temporary folder and installs it as the
 * only camera before the screen is opened, because reading starts as soon as the screen appears.
 * Pictures are examined off the main thread, so tests poll with waitFor, and a cleared
 * captureSession marks the end of a read. The tests check what the screen shows after a read
 * succeeds or fails, the box and scan-line geometry, what happens without a camera, and repeated
 * start, stop and leaving. TearDown pops the screens before the picture cameras are removed.
 */
#include "settings/QRScanViewController.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "SettingsTestSupport.h"
#include "platform/runtime/SystemLog.h"
#include "support/CameraFixtures.h"
#include "support/QRCodePictures.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

using platform::Rect;

// This is the status text before any code is read; a label that still shows it means nothing was
// decoded.
constexpr const char* kPrompt = "将二维码放入框内，即可自动扫描";

// A 1280 × 720 camera picture of a soft background, with a code of the text in the reading area
// unless the text is empty.
cv::Mat cameraPicture(const std::string& text) {
    // An empty Mat leaves the scene with no code at all, so nothing can ever be read from it.
    const cv::Mat code = text.empty() ? cv::Mat() : testsupport::qrCodePicture(text, 300);
    return testsupport::sceneWithCode(code, {1280, 720}, {640, 300});
}

// The QR screen pushed with the machine's camera replaced by a picture.
class QRScreen : public settingstest::PushedScreenTest {
protected:
    // The single picture is written as camera.png in the temporary folder, and the fixture keeps
    // it installed until it is reset.
    void useCamera(const cv::Mat& picture) {
        cameras_ = std::make_unique<camerafixtures::PictureCamerasInUse>(std::vector<platform::PictureCamera>{
            {camerafixtures::writePicture(folder_.file("camera.png"), picture)}});
    }
    // Device lookup is pointed at the temporary folder instead of /dev, so no real camera can be
    // found either.
    void useNoCamera() {
        cameras_ = std::make_unique<camerafixtures::PictureCamerasInUse>(std::vector<platform::PictureCamera>{});
        platform::AVCaptureDevice::setVideoDeviceFolder(folder_.path());
    }

    // Screens are popped without animation and settled first, so they stop reading before their
    // camera goes away; /dev is then restored before the base teardown.
    void TearDown() override {
        stack->popToRootViewControllerAnimated(false);
        settle();
        cameras_.reset();
        platform::AVCaptureDevice::setVideoDeviceFolder("/dev");
        PushedScreenTest::TearDown();
    }

    std::shared_ptr<QRScanViewController> open() { return push<QRScanViewController>("扫码验证"); }

    // This polls the condition; callers assert on its result.
    static bool waitFor(const std::function<bool()>& condition) { return camerafixtures::waitFor(condition); }

    static bool isInside(const platform::UIView& view, const platform::UIView& ancestor) {
        for (auto parent = view.superview(); parent; parent = parent->superview()) {
            if (parent.get() == &ancestor) {
                return true;
            }
        }
        return false;
    }

private:
    testsupport::TempDir folder_;
    std::unique_ptr<camerafixtures::PictureCamerasInUse> cameras_;
};

struct CodeCase {
    const char* name;
    std::string text;

    // This makes gtest print the case name rather than the raw text.
    friend void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.name; }
};

class DecodedCode : public QRScreen, public testing::WithParamInterface<CodeCase> {};

TEST_P(DecodedCode, IsShownAsItIsAndReadingStops) {
    useCamera(cameraPicture(GetParam().text));
    const auto screen = open();
    // Keeping the session here keeps it alive, so it can still be checked after the screen has
    // dropped it.
    const auto session = screen->captureSession();
    ASSERT_NE(session, nullptr) << "reading starts once the screen has appeared";
    EXPECT_EQ(screen->lblStatus()->text(), kPrompt);

    // The screen clears its session once a read has finished.
    ASSERT_TRUE(waitFor([&] { return screen->captureSession() == nullptr; }));

    EXPECT_EQ(screen->lblStatus()->text(), GetParam().text);
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(screen->scanLayer()->superview(), nullptr);
    EXPECT_EQ(screen->videoPreviewLayer()->superview(), nullptr);
    ASSERT_NE(screen->boxView(), nullptr);
    EXPECT_EQ(screen->boxView()->superview(), screen->viewPreview());
    // After a read the box stays in the preview area, drawn in green with a 2-point border, while
    // the line and the camera picture are removed.
    EXPECT_EQ(screen->boxView()->borderColor(), platform::UIColor::rgb(0, 1, 0));
    EXPECT_EQ(screen->boxView()->borderWidth(), 2.0);
    // Even an address is not opened.
    EXPECT_TRUE(opened.empty()) << "the text is only shown";
}

// Each text is expected verbatim in the label, including a line break.
INSTANTIATE_TEST_SUITE_P(Texts, DecodedCode,
                         testing::Values(CodeCase{"address", "https://velorin.example/verify?code=A1B2C3"},
                                         CodeCase{"Chinese", "正品验证：眉笔 编号 0042"},
                                         CodeCase{"several lines", "第一行\nsecond line"}));

TEST_F(QRScreen, TheCameraPictureFillsThePreviewAreaWhileReading) {
    useCamera(cameraPicture(""));
    const auto screen = open();
    const auto preview = screen->videoPreviewLayer();
    ASSERT_NE(preview, nullptr);

    // The test waits for two pictures so the preview has laid out and drawn at least once.
    ASSERT_TRUE(waitFor([&] { return preview->picturesShown() >= 2; }));

    EXPECT_EQ(preview->superview(), screen->viewPreview());
    EXPECT_EQ(preview->frame(), screen->viewPreview()->bounds());
    // Being the first subview puts the camera picture at the bottom of the preview area.
    EXPECT_EQ(screen->viewPreview()->subviews().front(), preview) << "the picture lies under the box";
    ASSERT_NE(preview->image(), nullptr);
    EXPECT_EQ(preview->image()->size(), screen->viewPreview()->bounds().size);
    EXPECT_NE(screen->captureSession(), nullptr);
}

TEST_F(QRScreen, AnUnreadableCodeLeavesThePromptAndReadingGoesOn) {
    cv::Mat picture = cameraPicture("damaged beyond repair");
    // The white block covers x 660 to 780 and y 320 to 580, enough of the code that it can't be
    // decoded.
    cv::rectangle(picture, cv::Rect(660, 320, 120, 260), cv::Scalar(255, 255, 255), cv::FILLED);
    useCamera(picture);
    const auto screen = open();

    ASSERT_TRUE(waitFor([&] { return screen->metadataOutput()->picturesLookedAt() >= 3; }));
    // Running the main loop delivers any result posted from the reading thread before the label is
    // checked.
    platform::RunLoop::main().runUntilIdle();

    EXPECT_EQ(screen->lblStatus()->text(), kPrompt);
    ASSERT_NE(screen->captureSession(), nullptr);
    EXPECT_TRUE(screen->captureSession()->isRunning());
}

TEST_F(QRScreen, ACodeOutsideTheReadingAreaIsNotRead) {
    // A 200-point code placed near the corner lies outside the reading area.
    useCamera(testsupport::sceneWithCode(testsupport::qrCodePicture("in the corner", 200), {1280, 720}, {10, 10}));
    const auto screen = open();

    ASSERT_TRUE(waitFor([&] { return screen->metadataOutput()->picturesLookedAt() >= 3; }));
    platform::RunLoop::main().runUntilIdle();

    EXPECT_EQ(screen->lblStatus()->text(), kPrompt);
}

TEST_F(QRScreen, TheBoxIsASquareOfThreeFifthsOfTheAreasWidthAndTheLineRunsDownItFivePointsAStep) {
    useCamera(cameraPicture(""));
    auto screen = std::make_shared<QRScanViewController>();
    // Loading the view first makes viewPreview exist, so its frame can be set before the push lays
    // the screen out.
    screen->view();
    screen->viewPreview()->setFrame(Rect(0, 64, 320, 400));
    stack->pushViewController(screen, true);
    settle();

    // The side is 3/5 × 320 = 192, and (320 − 192) / 2 = 64 centres the box horizontally.
    EXPECT_EQ(screen->boxView()->frame(), Rect(64, 80, 192, 192));
    ASSERT_NE(screen->scanLayer(), nullptr);
    EXPECT_EQ(screen->scanLayer()->superview(), screen->boxView());
    EXPECT_EQ(screen->scanLayer()->backgroundColor(), platform::UIColor::rgb(0.6, 0.4, 0.2));
    EXPECT_EQ(screen->scanLayer()->frame().size, (platform::Size{192, 1}));
    EXPECT_TRUE(screen->shouldAutorotate() == false);

    // From wherever the settling left it, the line climbs to 195 and comes back to the top.
    std::vector<double> positions;
    for (int step = 0; step < 80; ++step) {
        screen->moveScanLayer();
        positions.push_back(screen->scanLayer()->frame().minY());
    }
    // Settling has already moved the line, so comparison starts at its first return to the top.
    const auto top = std::find(positions.begin(), positions.end(), 0.0);
    ASSERT_NE(top, positions.end());
    std::vector<double> expected;
    // The expected run is 0, 5, …, 195 (40 values) followed by 0, 41 values in all. The first 0
    // comes within 40 steps, so 80 steps always hold a full cycle.
    for (double y = 0; y <= 195; y += 5) {
        expected.push_back(y);
    }
    expected.push_back(0);
    // This keeps the slice below inside the recorded positions.
    ASSERT_GE(positions.end() - top, static_cast<long>(expected.size()));
    EXPECT_EQ(std::vector<double>(top, top + static_cast<long>(expected.size())), expected);
}

TEST_F(QRScreen, TheScanLineStepsEveryFiftiethOfASecondFromTheStart) {
    useCamera(cameraPicture(""));
    const auto screen = std::make_shared<QRScanViewController>();
    // Here the screen's view goes straight into the window without a push, so reading starts only
    // when called.
    window->addSubview(screen->view());

    ASSERT_TRUE(screen->startReading());
    EXPECT_EQ(screen->scanLayer()->frame().minY(), 5) << "the first step is taken at once";
    for (int step = 2; step <= 4; ++step) {
        platform::RunLoop::main().advance(0.05);
        // Each 0.05 s advance of the run loop should move the line by exactly one 5-point step:
        // 10, 15, 20.
        EXPECT_EQ(screen->scanLayer()->frame().minY(), 5 * step);
    }
    EXPECT_TRUE(screen->scanTimer()->isValid());
    // Removing the view keeps it out of the shared window for later tests.
    screen->view()->removeFromSuperview();
}

TEST_F(QRScreen, WithoutACameraNothingIsBuiltAndTheReasonIsLogged) {
    useNoCamera();
    // The capture collects log lines for as long as it lives.
    const platform::SystemLogCapture log;

    const auto screen = open();

    EXPECT_FALSE(screen->startReading());
    EXPECT_EQ(screen->captureSession(), nullptr);
    EXPECT_EQ(screen->boxView(), nullptr);
    EXPECT_EQ(screen->scanTimer(), nullptr);
    // Nothing is built: no box, no timer and no preview subviews, and the prompt stays unchanged.
    EXPECT_TRUE(screen->viewPreview()->subviews().empty());
    EXPECT_EQ(screen->lblStatus()->text(), kPrompt);
    EXPECT_TRUE(log.contains("No camera is available."));
}

TEST_F(QRScreen, LeavingWhileReadingStopsTheCameraAndTheTimer) {
    useCamera(cameraPicture(""));
    // A weak reference shows whether the screen is freed once the stack lets it go.
    std::weak_ptr<QRScanViewController> gone;
    std::shared_ptr<platform::AVCaptureSession> session;
    std::shared_ptr<platform::Timer> timer;
    {
        const auto screen = open();
        gone = screen;
        session = screen->captureSession();
        timer = screen->scanTimer();
    }
    ASSERT_NE(session, nullptr);
    // One captured picture shows the camera really runs before the screen is left.
    ASSERT_TRUE(waitFor([&] { return session->picturesCaptured() >= 1; }));

    stack->popViewControllerAnimated(true);
    settle();

    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(timer->isValid());
    // A code being read when the camera stopped hands the screen back to the main thread to end.
    EXPECT_TRUE(waitFor([&] { return gone.expired(); }));
}

TEST_F(QRScreen, StoppingTwiceChangesNothingMore) {
    useCamera(cameraPicture(""));
    const auto screen = open();

    screen->stopReading();
    const auto box = screen->boxView();
    // The second stop has nothing left to stop: the box stays where the first stop left it.
    screen->stopReading();

    EXPECT_EQ(screen->captureSession(), nullptr);
    EXPECT_EQ(screen->boxView(), box);
    EXPECT_EQ(box->superview(), screen->viewPreview());
}

TEST_F(QRScreen, AStoppedScreenReadsAgainWithANewSessionBoxAndLine) {
    useCamera(cameraPicture("再扫一次"));
    const auto screen = open();
    ASSERT_TRUE(waitFor([&] { return screen->captureSession() == nullptr; }));
    const auto firstBox = screen->boxView();
    const auto firstTimer = screen->scanTimer();
    // Putting the prompt back shows that the second read sets the text again.
    screen->lblStatus()->setText(kPrompt);

    ASSERT_TRUE(screen->startReading());
    ASSERT_TRUE(waitFor([&] { return screen->captureSession() == nullptr; }));

    EXPECT_EQ(screen->lblStatus()->text(), "再扫一次");
    EXPECT_NE(screen->boxView(), firstBox);
    // Starting again removes the old box from the preview and invalidates the old timer.
    EXPECT_EQ(firstBox->superview(), nullptr);
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_TRUE(screen->scanTimer()->isValid());
}

TEST_F(QRScreen, ASecondStartWhileReadingBuildsNothingMore) {
    useCamera(cameraPicture(""));
    const auto screen = open();
    const auto session = screen->captureSession();
    const auto box = screen->boxView();

    EXPECT_TRUE(screen->startReading());

    EXPECT_EQ(screen->captureSession(), session);
    EXPECT_EQ(screen->boxView(), box);
    // The two subviews are the camera picture and the box; the line lives inside the box.
    EXPECT_EQ(screen->viewPreview()->subviews().size(), 2u);
}

}  // namespace
}  // namespace velorin

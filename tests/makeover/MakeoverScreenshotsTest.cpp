/*
 * Checks each of the makeover's first screens by drawing it and counting pixels. Each ShotCase
 * pairs a show method, which drives the harness until the screen holds still, with an expect
 * method that reads the drawn Frame. ScreenDrawsItsKeyViews runs the pair named by the test
 * parameter. Show methods keep the controller they reach in a member, so the matching expect
 * method can measure that controller's views. Counts use window coordinates in points, while the
 * Frame holds pixels at scale 2.
 */
#include <utime.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "FaceImages.h"
#include "MakeoverScreensHarness.h"
#include "platform/photos/PhotoGridViewController.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "settings/SetUpViewController.h"

namespace makeoverscreens {
namespace {

using platform::Rect;
using platform::testing::drawAndKeepScreenshot;
using platform::testing::Frame;
using platform::testing::Rgba;

// Passing nullptr as the target view gives the view's bounds in the window's coordinates, which is
// what the Frame's region counts take.
Rect frameInWindow(const platform::UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

// Declared ahead so that ShotCase can hold pointers to its member functions before the class is
// defined.
class MakeoverScreenshots;

// One screenshot case: a name used for the file and the test, the step that brings the screen up,
// and the check run on the drawn frame.
struct ShotCase {
    const char* name;
    void (MakeoverScreenshots::*show)();
    void (MakeoverScreenshots::*expectPainted)(const Frame&);
};

// The makeover's first screens drawn at scale 2 once everything due has run; the picture is written
// to VELORIN_SCREENSHOT_DIR when that is set, so that a person can look at it.
class MakeoverScreenshots : public MakeoverScreensTest, public testing::WithParamInterface<ShotCase> {
public:
    // Kept in start_ because expectTipAndChoicesPainted measures this page's views.
    void showStartPage() { start_ = openStartPage(); }

    void expectTipAndChoicesPainted(const Frame& drawn) {
        const Rgba paper{253, 241, 243, 255};
        // The tip must have over 20000 pixels that differ from the page's paper colour by more
        // than 20.
        EXPECT_GT(drawn.countDifferentIn(frameInWindow(*start_->TipView()), paper, 20), 20000);
        for (const auto& choice : {start_->WomanStartBtn(), start_->ManStartBtn()}) {
            const Rect frame = frameInWindow(*choice);
            // The threshold is three times the button's area in points. At scale 2 each point
            // holds four pixels, so more than three quarters of the button's pixels must stand out
            // from the paper.
            EXPECT_GT(drawn.countDifferentIn(frame, paper, 30), static_cast<int>(frame.size.width * frame.size.height * 3));
        }
    }

    // The real face finder on the astronaut selfie, until the overlay shows `overlay`.
    void showCameraWith(double degrees, const std::string& overlay) {
        // Replaces the scripted finder the harness installs, so the overlay reacts to the face
        // really found in the picture.
        platform::FaceFinder::install(nullptr);
        useCameras({cameraShowing(astronautSelfie(degrees))});
        camera_ = openCameraScreen();
        // Waits, for at most 60 seconds of run loop time, until the overlay carries the image the
        // face finder's verdict should give.
        ASSERT_TRUE(platform::RunLoop::main().runUntil(
            [&] { return camera_->faceFrame()->image() == platform::UIImage::imageNamed(overlay); }, 60.0));
        // The camera keeps sending pictures: stop it so that the drawing holds still.
        camera_->videoCamera()->stopCameraCapture();
        // Once capture has stopped, settle runs the work still due, so the last frame and any
        // transitions are final before drawing.
        settle();
    }
    // An upright face is expected to give the plain overlay image.
    void showCameraGoodPose() { showCameraWith(0, "faceFrame_1"); }
    // A negative angle turns the selfie 20 degrees clockwise, which should give the head-left
    // overlay.
    void showCameraTiltedPose() { showCameraWith(-20, "faceFrame_headLeft"); }

    void expectPreviewOverlayAndControlsPainted(const Frame& drawn) {
        // Her face fills the overlay's frame: skin, lighter and redder than blue.
        const Rect overlay = frameInWindow(*camera_->faceFrame());
        // The central quarter of the overlay: half its width and height, starting a quarter in.
        // For a 200 by 200 point overlay this is 100 by 100 points from (50, 50), which is 40000
        // pixels at scale 2.
        const Rect middle(overlay.minX() + overlay.size.width / 4, overlay.minY() + overlay.size.height / 4,
                          overlay.size.width / 2, overlay.size.height / 2);
        // More than a third of those pixels must be skin-like. In the 200 point example that is
        // over 13333 pixels.
        EXPECT_GT(drawn.countIn(middle, [](const Rgba& p) { return p.red > 150 && p.red > p.blue + 20; }),
                  static_cast<int>(middle.size.width * middle.size.height * Frame::kScale * Frame::kScale / 3));
        // The overlay's corners are drawn around the face, in colour.
        const Rect corner(overlay.minX(), overlay.minY(), overlay.size.width / 5, overlay.size.height / 5);
        // A corner region a fifth of the overlay's size must hold more than 50 strongly coloured
        // pixels, where the spread between the largest and smallest channel is over 120.
        EXPECT_GT(drawn.countIn(corner, [](const Rgba& p) { return std::max({p.red, p.green, p.blue}) -
                                                                   std::min({p.red, p.green, p.blue}) > 120; }),
                  50);
        // The photo button is expected to be drawn mostly in near-white, so at least 500 of its
        // pixels must have all channels over 230.
        const Rect photoButton = frameInWindow(*camera_->photoBtn());
        EXPECT_GT(drawn.countIn(photoButton, [](const Rgba& p) { return p.red > 230 && p.green > 230 && p.blue > 230; }),
                  500);
    }

    void showPicker() {
        // The harness leaves the pictures folder missing, so the picker step has to create it
        // first.
        const std::string folder = platform::PicturesFolder::path();
        ASSERT_TRUE(platform::createDirectories(folder));
        const cv::Mat astronaut = faceimages::astronautRGBA();
        for (int i = 0; i < 14; ++i) {
            cv::Mat shade;
            cv::cvtColor(astronaut, shade, cv::COLOR_RGBA2BGR);
            // Each of the 14 copies gets its own tint so that thumbnails differ. For example, i =
            // 3 adds (21, 69, 33) to the blue, green and red channels.
            shade += cv::Scalar((i * 37) % 90, (i * 53) % 90, (i * 71) % 90);
            const std::string path = folder + "/photo" + std::to_string(i) + ".jpg";
            cv::imwrite(path, shade);
            // Gives the copies distinct modification times, 1000 to 1013 seconds, so their order
            // by time is fixed and photo13 is the newest.
            const utimbuf times{1000 + i, 1000 + i};
            ::utime(path.c_str(), &times);
        }
        camera_ = openCameraScreen();
        // Stops capture before leaving the camera screen, so the preview is no longer updating
        // while the picker is drawn.
        camera_->videoCamera()->stopCameraCapture();
        tap(*camera_->albumBtn());
        // The album button presents an image picker over the makeover stack, and the photo grid is
        // the top controller of that picker.
        grid_ = std::dynamic_pointer_cast<platform::PhotoGridViewController>(
            std::dynamic_pointer_cast<platform::UIImagePickerController>(makeoverStack()->presentedViewController())
                ->topViewController());
        ASSERT_NE(grid_, nullptr);
        // The grid must have listed the folder before laying out thumbnail places has any meaning.
        ASSERT_TRUE(waitFor([&] { return grid_->hasListed(); }));
        // Forces layout so that visibleThumbnailViews reflects the grid on screen.
        window->layoutIfNeeded();
        // Only places with a non-negative tag are required to have an image loaded. Places tagged
        // below zero are not waited for.
        ASSERT_TRUE(waitFor([&] {
            for (const auto& place : grid_->visibleThumbnailViews()) {
                if (place->tag() >= 0 && !place->image()) {
                    return false;
                }
            }
            return true;
        }));
        settle();
    }

    void expectThumbnailsPainted(const Frame& drawn) {
        const Rgba white{255, 255, 255, 255};
        for (const auto& place : grid_->visibleThumbnailViews()) {
            if (place->tag() >= 0) {
                // Every place holding a photo must have over 4000 pixels that differ from white by
                // more than 20. The tag is printed to point at the failing place.
                EXPECT_GT(drawn.countDifferentIn(frameInWindow(*place), white, 20), 4000) << place->tag();
            }
        }
    }

    void showSettings() {
        const auto start = openStartPage();
        for (const auto& subview : start->view()->subviews()) {
            const auto button = std::dynamic_pointer_cast<platform::UIButton>(subview);
            // The settings button is found by its image rather than by a member. Every subview
            // whose image matches is touched.
            if (button && button->currentImage() == platform::UIImage::imageNamed("btn_setUp")) {
                tap(*button);
            }
        }
        // The settings screen is presented inside its own navigation controller over the makeover
        // stack.
        const auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(makeoverStack()->presentedViewController());
        ASSERT_NE(stack, nullptr);
        settings_ = std::dynamic_pointer_cast<velorin::SetUpViewController>(stack->topViewController());
        ASSERT_NE(settings_, nullptr);
    }

    void expectRowsAndSwitchesPainted(const Frame& drawn) {
        const auto table = settings_->setUpTableView();
        const Rgba white{255, 255, 255, 255};
        for (const auto& cell : table->visibleCells()) {
            const Rect title = frameInWindow(*cell->textLabel());
            // Each visible row title needs over 100 pixels that differ from white by more than 60.
            // The row's text is printed when the check fails.
            EXPECT_GT(drawn.countDifferentIn(title, white, 60), 100) << cell->textLabel()->text();
            // Only rows with an accessory view, such as a switch, are checked for it: over 150
            // pixels that differ from white by more than 30.
            if (cell->accessoryView()) {
                EXPECT_GT(drawn.countDifferentIn(frameInWindow(*cell->accessoryView()), white, 30), 150);
            }
        }
    }

protected:
    std::shared_ptr<velorin::ViewController> start_;
    std::shared_ptr<velorin::GPUCameraViewController> camera_;
    std::shared_ptr<platform::PhotoGridViewController> grid_;
    std::shared_ptr<velorin::SetUpViewController> settings_;
};

// Runs the show step picked by the parameter, then the matching check.
TEST_P(MakeoverScreenshots, ScreenDrawsItsKeyViews) {
    (this->*GetParam().show)();
    // An ASSERT inside a show method returns only from that method, so the test has to stop here
    // itself before drawing.
    ASSERT_FALSE(HasFatalFailure());

    // The drawing is kept under the case's name in the test's folder. The class comment says when
    // a copy is also written for people to look at.
    const Frame drawn = drawAndKeepScreenshot(*window, files.path(), GetParam().name);
    // The whole window drawn at scale 2 must be 750 by 1334 pixels, that is 375 by 667 points.
    ASSERT_EQ(drawn.pixels().cols, 750);
    ASSERT_EQ(drawn.pixels().rows, 1334);
    (this->*GetParam().expectPainted)(drawn);
}

// Test names come from each case's name, so the cases read as
// Screens/MakeoverScreenshots.ScreenDrawsItsKeyViews/StartPage and so on.
INSTANTIATE_TEST_SUITE_P(
    Screens, MakeoverScreenshots,
    testing::Values(
        ShotCase{"StartPage", &MakeoverScreenshots::showStartPage, &MakeoverScreenshots::expectTipAndChoicesPainted},
        ShotCase{"CameraGoodPose", &MakeoverScreenshots::showCameraGoodPose,
                 &MakeoverScreenshots::expectPreviewOverlayAndControlsPainted},
        ShotCase{"CameraTiltedPose", &MakeoverScreenshots::showCameraTiltedPose,
                 &MakeoverScreenshots::expectPreviewOverlayAndControlsPainted},
        ShotCase{"Picker", &MakeoverScreenshots::showPicker, &MakeoverScreenshots::expectThumbnailsPainted},
        ShotCase{"Settings", &MakeoverScreenshots::showSettings, &MakeoverScreenshots::expectRowsAndSwitchesPainted}),
    [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace makeoverscreens

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "MakeoverScreensHarness.h"
#include "makeover/GPUCameraViewController.h"
#include "platform/runtime/RunLoop.h"

namespace makeoverscreens {
namespace {

struct PoseCase {
    const char* name;
    double degrees;
    const char* overlay;
};

// The real face finder on the astronaut selfie: the overlay lands on her face and tells the pose.
class CameraFacePose : public MakeoverScreensTest, public testing::WithParamInterface<PoseCase> {};

TEST_P(CameraFacePose, OverlayLandsOnTheFaceAndTellsThePose) {
    platform::FaceFinder::install(nullptr);
    useCameras({cameraShowing(astronautSelfie(GetParam().degrees))});
    const auto camera = openCameraScreen();
    const std::string overlay = GetParam().overlay;

    // The face models load in the background first.
    const bool shown = platform::RunLoop::main().runUntil(
        [&] { return camera->faceFrame()->image() == platform::UIImage::imageNamed(overlay); }, 60.0);
    ASSERT_TRUE(shown) << "the overlay shows " << faceStatusImageName(static_cast<velorin::FaceFrameStatus>(
                                                      camera->guidance().faceStatusFlag));

    // Her face lies around (187, 210) of the screen in the selfie: the overlay's frame holds it.
    const platform::Rect frame = camera->faceFrame()->frame();
    EXPECT_TRUE(frame.contains({187, 215})) << frame.origin.x << "," << frame.origin.y << " " << frame.size.width;
    EXPECT_GT(frame.size.width, 0.5 * 375);
    EXPECT_LT(frame.size.width, 0.8 * 375);
    EXPECT_FALSE(camera->faceFrame()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraFacePose,
                         // The front camera's picture shows mirrored: a head turned clockwise in the
                         // camera's picture leans to the screen's left.
                         testing::Values(PoseCase{"Level", 0, "faceFrame_1"},
                                         PoseCase{"LeaningLeft", -20, "faceFrame_headLeft"},
                                         PoseCase{"LeaningRight", 20, "faceFrame_headRight"}),
                         [](const testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace makeoverscreens

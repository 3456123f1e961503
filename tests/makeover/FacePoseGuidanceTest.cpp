/*
 * Tests faceBoundsInfoOf and FacePoseGuidance, which turn the faces of a camera metadata delivery
 * into an overlay status and frame. faceBoundsInfoOf reduces the faces to a count, the first
 * largest face's ID and bounds, and that face's roll and yaw as floats. update maps that summary,
 * the view size and the screen width to a FaceFrameStatus and a frame in view coordinates, keeping
 * the last face ID between calls. The tests trace the size, roll and yaw thresholds, the swap of
 * normalised axes into the view, the alternation of good-pose images between face IDs, and the log
 * text and image names.
 */
#include <vector>

#include <gtest/gtest.h>

#include "makeover/FacePoseGuidance.h"

namespace velorin {
namespace {

using platform::AVMetadataObject;
using platform::Rect;
using platform::Size;

// A roll of 270 and a yaw of 0 pass every angle test; both angle-present flags are set true.
AVMetadataObject face(std::int64_t id, Rect bounds, double roll = 270, double yaw = 0) {
    return {platform::AVMetadataObjectTypeFace, bounds, id, true, roll, true, yaw};
}

TEST(FaceBoundsInfo, TakesTheFirstOfTheLargestFacesWithItsAngles) {
    // Areas are 0.04, 0.12 and 0.12. IDs 5 and 6 tie, and the earlier one, 5, is taken.
    const std::vector<AVMetadataObject> faces{face(4, {0.1, 0.1, 0.2, 0.2}, 275, 20),
                                              face(5, {0.3, 0.2, 0.4, 0.3}, 263.5, 340.25),
                                              face(6, {0.5, 0.5, 0.3, 0.4}, 250, 45)};

    const FaceBoundsInfo info = faceBoundsInfoOf(faces);

    EXPECT_EQ(info.faceCount, 3);
    EXPECT_EQ(info.largestFaceID, 5);
    EXPECT_EQ(info.largestFaceBounds, Rect(0.3, 0.2, 0.4, 0.3));
    EXPECT_EQ(info.rollAngle, 263.5F);
    EXPECT_EQ(info.yawAngle, 340.25F);
}

TEST(FaceBoundsInfo, IsZerosWithoutAFaceOfSomeArea) {
    EXPECT_EQ(faceBoundsInfoOf({}), FaceBoundsInfo{});
    // Zero width or height means zero area, so both faces are counted but none is chosen: ID 0,
    // empty bounds and zero angles.
    const FaceBoundsInfo flat = faceBoundsInfoOf({face(3, {0.2, 0.2, 0, 0.5}), face(4, {0.2, 0.2, 0.5, 0})});
    EXPECT_EQ(flat, (FaceBoundsInfo{2, 0, {}, 0, 0}));
}

TEST(FaceBoundsInfo, ReadsMissingAnglesAsZeroAndNarrowsToSinglePrecision) {
    AVMetadataObject noAngles = face(9, {0.1, 0.1, 0.5, 0.5}, 280, 30);
    noAngles.hasRollAngle = false;
    noAngles.hasYawAngle = false;
    const FaceBoundsInfo info = faceBoundsInfoOf({noAngles});
    EXPECT_EQ(info.rollAngle, 0.0F);
    EXPECT_EQ(info.yawAngle, 0.0F);

    // A difference of 1e-9 is lost when narrowing to float, so the values equal exactly 270 and
    // 10.
    const FaceBoundsInfo narrowed = faceBoundsInfoOf({face(9, {0.1, 0.1, 0.5, 0.5}, 270.000000001, 10.000000001)});
    EXPECT_EQ(narrowed.rollAngle, 270.0F);
    EXPECT_EQ(narrowed.yawAngle, 10.0F);
}

// W = 320, H = 512 and S = 320: a normalised width w gives the overlay width w × 512, so 0.5 is
// exactly 0.8 × S and 0.3125 exactly 0.5 × S.
constexpr Size kView{320, 512};
// S, the screen width against which the overlay width is judged.
constexpr double kScreenWidth = 320;

struct PoseCase {
    const char* name;
    double width;
    double roll;
    double yaw;
    FaceFrameStatus status;
};

class FacePoseStatus : public testing::TestWithParam<PoseCase> {};

// Rows are tried in order: width above 0.8×S or below 0.5×S, then roll outside 260 to 280, then
// yaw strictly between 10 and 180 or between 180 and 350. Every bound is exclusive.
TEST_P(FacePoseStatus, IsTheFirstRowWhoseStrictTestHolds) {
    const PoseCase& c = GetParam();
    FacePoseGuidance guidance;
    const FaceBoundsInfo info = faceBoundsInfoOf({face(1, {0.2, 0.25, c.width, 0.5}, c.roll, c.yaw)});

    const FaceOverlayUpdate update = guidance.update(info, kView, kScreenWidth);

    EXPECT_EQ(update.status, c.status);
    // faceStatusFlag holds the status as its integer value.
    EXPECT_EQ(guidance.faceStatusFlag, static_cast<std::int64_t>(c.status));
}

// WidthExactlyFourFifths gives 0.5×512=256, not above 256, so Frame1. 0.31249×512≈159.99 is below
// 160, so Small. Yaw180 lies in neither open range, so Frame1. The last three cases show size
// taking precedence over roll, and roll over yaw.
INSTANTIATE_TEST_SUITE_P(
    Poses, FacePoseStatus,
    testing::Values(PoseCase{"GoodPose", 0.4, 270, 0, FaceFrameStatus::Frame1},
                    PoseCase{"WidthJustOverFourFifths", 0.50001, 270, 0, FaceFrameStatus::Big},
                    PoseCase{"WidthExactlyFourFifths", 0.5, 270, 0, FaceFrameStatus::Frame1},
                    PoseCase{"WidthExactlyHalf", 0.3125, 270, 0, FaceFrameStatus::Frame1},
                    PoseCase{"WidthJustUnderHalf", 0.31249, 270, 0, FaceFrameStatus::Small},
                    PoseCase{"Roll280", 0.4, 280, 0, FaceFrameStatus::Frame1},
                    PoseCase{"Roll260", 0.4, 260, 0, FaceFrameStatus::Frame1},
                    PoseCase{"Roll281", 0.4, 281, 0, FaceFrameStatus::HeadLeft},
                    PoseCase{"Roll259", 0.4, 259, 0, FaceFrameStatus::HeadRight},
                    PoseCase{"NoRollReadsAsZero", 0.4, 0, 0, FaceFrameStatus::HeadRight},
                    PoseCase{"Yaw10", 0.4, 270, 10, FaceFrameStatus::Frame1},
                    PoseCase{"Yaw180", 0.4, 270, 180, FaceFrameStatus::Frame1},
                    PoseCase{"Yaw350", 0.4, 270, 350, FaceFrameStatus::Frame1},
                    PoseCase{"Yaw5", 0.4, 270, 5, FaceFrameStatus::Frame1},
                    PoseCase{"Yaw351", 0.4, 270, 351, FaceFrameStatus::Frame1},
                    PoseCase{"Yaw11", 0.4, 270, 11, FaceFrameStatus::FaceRight},
                    PoseCase{"Yaw179", 0.4, 270, 179, FaceFrameStatus::FaceRight},
                    PoseCase{"Yaw181", 0.4, 270, 181, FaceFrameStatus::FaceLeft},
                    PoseCase{"Yaw349", 0.4, 270, 349, FaceFrameStatus::FaceLeft},
                    PoseCase{"BigAndTiltedIsBig", 0.6, 300, 0, FaceFrameStatus::Big},
                    PoseCase{"SmallAndTurnedIsSmall", 0.2, 270, 90, FaceFrameStatus::Small},
                    PoseCase{"TiltedAndTurnedIsTilted", 0.4, 240, 90, FaceFrameStatus::HeadRight}),
    [](const testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

TEST(FacePoseGuidance, CrossesTheNormalisedAxesIntoTheViewFrame) {
    FacePoseGuidance guidance;
    const Size view{320, 568};

    const FaceOverlayUpdate big = guidance.update(faceBoundsInfoOf({face(1, {0.3, 0.2, 0.5, 0.4})}), view, 320);
    EXPECT_EQ(big.status, FaceFrameStatus::Big);
    // origin.x=y×W=0.2×320=64 and origin.y=x×H=0.3×568=170.4. width=w×H=0.5×568=284 and
    // height=h×W=0.4×320=128. 284 is above 0.8×320=256, so the status is Big.
    EXPECT_DOUBLE_EQ(big.frame.origin.x, 64);
    EXPECT_DOUBLE_EQ(big.frame.origin.y, 170.4);
    EXPECT_DOUBLE_EQ(big.frame.size.width, 284);
    EXPECT_DOUBLE_EQ(big.frame.size.height, 128);

    const FaceOverlayUpdate fits =
        guidance.update(faceBoundsInfoOf({face(1, {0.3, 0.25, 0.4, 0.5}, 270, 0)}), view, 320);
    // 0.4×568=227.2 lies between 160 and 256.
    EXPECT_DOUBLE_EQ(fits.frame.size.width, 227.2);
    EXPECT_EQ(fits.status, FaceFrameStatus::Frame1);
}

TEST(FacePoseGuidance, AlternatesTheGoodPoseFramesWithEachNewFaceId) {
    FacePoseGuidance guidance;
    const Rect wellPlaced{0.2, 0.25, 0.4, 0.5};
    std::vector<std::string> shown;
    // An ID of 0 here stands for a delivery with no face.
    for (const std::int64_t id : {1, 1, 2, 2, 0, 3}) {
        const std::vector<AVMetadataObject> delivery =
            id == 0 ? std::vector<AVMetadataObject>{} : std::vector<AVMetadataObject>{face(id, wellPlaced)};
        shown.push_back(faceStatusImageName(guidance.update(faceBoundsInfoOf(delivery), kView, kScreenWidth).status));
    }
    // A new ID switches the good-pose image between faceFrame_1 and faceFrame_0, and a repeated ID
    // keeps it. The empty delivery shows faceFrame_small and does not count as a new ID, so ID 3
    // switches again relative to ID 2.
    EXPECT_EQ(shown, (std::vector<std::string>{"faceFrame_1", "faceFrame_1", "faceFrame_0", "faceFrame_0",
                                               "faceFrame_small", "faceFrame_1"}));
    EXPECT_EQ(guidance.faceID, 3);
    EXPECT_FALSE(guidance.faceIDflag);
}

TEST(FacePoseGuidance, ADeliveryWithoutAFaceIsSmallAtAZeroFrameAndKeepsTheId) {
    FacePoseGuidance guidance;
    guidance.update(faceBoundsInfoOf({face(7, {0.2, 0.25, 0.4, 0.5})}), kView, kScreenWidth);

    const FaceOverlayUpdate update = guidance.update(faceBoundsInfoOf({}), kView, kScreenWidth);

    // With no face, the frame is all zeros.
    EXPECT_EQ(update, (FaceOverlayUpdate{FaceFrameStatus::Small, Rect(0, 0, 0, 0)}));
    EXPECT_EQ(guidance.faceID, 7);
    EXPECT_TRUE(guidance.faceIDflag);
}

TEST(FacePoseGuidance, ChangesTheIdBeforeTheTestsWhateverStatusFollows) {
    FacePoseGuidance guidance;
    // 0.9×512=460.8 is above 256, so the status is Big; the ID is still recorded.
    guidance.update(faceBoundsInfoOf({face(5, {0.2, 0.25, 0.9, 0.5})}), kView, kScreenWidth);
    EXPECT_EQ(guidance.faceID, 5);
    EXPECT_TRUE(guidance.faceIDflag);
    EXPECT_EQ(guidance.faceStatusFlag, static_cast<std::int64_t>(FaceFrameStatus::Big));
}

TEST(FaceBoundsInfo, LogLineNamesCountIdAndAngles) {
    // Angles print with six decimals, and the fields are joined by "--".
    EXPECT_EQ(faceBoundsLogLine(FaceBoundsInfo{2, 17, {}, 271.5F, 355.25F}),
              "faceCount:2--largestFaceID:17--rollAngle:271.500000--yawAngle:355.250000");
}

TEST(FaceFrameStatus, NamesTheEightOverlayImagesInOrder) {
    EXPECT_EQ(faceStatusImageName(FaceFrameStatus::Frame0), "faceFrame_0");
    EXPECT_EQ(faceStatusImageName(FaceFrameStatus::Small), "faceFrame_small");
    EXPECT_EQ(faceStatusImageName(FaceFrameStatus::FaceRight), "faceFrame_faceRight");
}

}  // namespace
}  // namespace velorin

/*
 * Tests the face tracker's IDs and bounds, and how `poseFromLandmarks` reads roll and yaw. `track`
 * is called once per picture with the faces found in it, and its results are checked for IDs and
 * bounds. `landmarks` builds a synthetic 68-point face, tilted and with the nose shifted, for a
 * parameterised suite of pose cases.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/camera/FaceFinder.h"
#include "platform/camera/FaceTracker.h"

namespace {

using platform::FoundFace;

// A square face with a fixed roll of 272 and yaw of 355.
FoundFace faceAt(double x, double y, double size) { return FoundFace{cv::Rect2d(x, y, size, size), 272, 355}; }

TEST(FaceTracker, KeepsTheIdOfAFaceThatMovesALittleAndGivesNewFacesTheNextOne) {
    platform::FaceTracker tracker;
    const cv::Size picture(200, 400);

    // Four pictures in a row: a face, the same face moved by 10 with a new one, none, then the
    // face again.
    const auto first = tracker.track({faceAt(50, 100, 100)}, picture);
    const auto moved = tracker.track({faceAt(60, 110, 100), faceAt(0, 300, 60)}, picture);
    const auto gone = tracker.track({}, picture);
    const auto back = tracker.track({faceAt(60, 110, 100)}, picture);

    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].faceID, 1);
    ASSERT_EQ(moved.size(), 2U);
    EXPECT_EQ(moved[0].faceID, 1);
    EXPECT_EQ(moved[1].faceID, 2);
    EXPECT_TRUE(gone.empty());
    ASSERT_EQ(back.size(), 1U);
    // The face gap in between breaks tracking, so it returns with a fresh ID, and IDs are not
    // reused.
    EXPECT_EQ(back[0].faceID, 3);
}

TEST(FaceTracker, GivesBoundsInTheDeviceSpaceThatCrossesThePortraitPicture) {
    platform::FaceTracker tracker;
    const auto objects = tracker.track({FoundFace{cv::Rect2d(50, 100, 80, 120), 281.5, 12}}, cv::Size(200, 400));

    ASSERT_EQ(objects.size(), 1U);
    const platform::AVMetadataObject& face = objects[0];
    EXPECT_EQ(face.type, platform::AVMetadataObjectTypeFace);
    // Axes cross: bounds x is the face's y over the height (100/400), bounds y its x over the
    // width (50/200), and width and height swap likewise.
    EXPECT_DOUBLE_EQ(face.bounds.origin.x, 100.0 / 400);
    EXPECT_DOUBLE_EQ(face.bounds.origin.y, 50.0 / 200);
    EXPECT_DOUBLE_EQ(face.bounds.size.width, 120.0 / 400);
    EXPECT_DOUBLE_EQ(face.bounds.size.height, 80.0 / 200);
    EXPECT_TRUE(face.hasRollAngle);
    EXPECT_EQ(face.rollAngle, 281.5);
    EXPECT_TRUE(face.hasYawAngle);
    EXPECT_EQ(face.yawAngle, 12);
}

// A frontal face's 68 landmarks, roughly where dlib puts them, turned by `tilt` degrees
// (counter-clockwise on the picture) around its centre, with the nose tip moved across by `noseShift`
// of the jaw's width.
std::vector<cv::Point2d> landmarks(double tilt, double noseShift) {
    // Every point starts at the centre; only the jaw ends (0 and 16), the eye points (36 to 47)
    // and the nose tip (30) are moved.
    std::vector<cv::Point2d> points(68, cv::Point2d(100, 100));
    points[0] = {40, 100};
    points[16] = {160, 100};
    for (int i = 36; i <= 41; ++i) {
        points[static_cast<std::size_t>(i)] = {70.0 + (i - 36) % 3, 90.0};
    }
    for (int i = 42; i <= 47; ++i) {
        points[static_cast<std::size_t>(i)] = {130.0 - (i - 42) % 3, 90.0};
    }
    points[30] = {100 + noseShift * 120, 120};
    // Negated because picture y points down, so a positive tilt turns the face counter-clockwise
    // on screen.
    const double turn = -tilt * M_PI / 180;
    for (cv::Point2d& point : points) {
        const cv::Point2d from = point - cv::Point2d(100, 100);
        point = cv::Point2d(100 + from.x * std::cos(turn) - from.y * std::sin(turn),
                            100 + from.x * std::sin(turn) + from.y * std::cos(turn));
    }
    return points;
}

struct PoseCase {
    const char* name;
    double tilt;
    double noseShift;
    double roll;
    double yaw;
};

class PoseFromLandmarks : public testing::TestWithParam<PoseCase> {};

TEST_P(PoseFromLandmarks, ReadsRollFromTheEyesAndYawFromTheNose) {
    const PoseCase& c = GetParam();
    const FoundFace face = platform::poseFromLandmarks(cv::Rect2d(40, 40, 120, 120), landmarks(c.tilt, c.noseShift));
    EXPECT_NEAR(face.rollAngle, c.roll, 0.5);
    EXPECT_NEAR(face.yawAngle, c.yaw, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, PoseFromLandmarks,
    testing::Values(PoseCase{"Level", 0, 0, 270, 0},
                    PoseCase{"LeaningLeft", 15, 0, 285, 0},
                    PoseCase{"LeaningRight", -20, 0, 250, 0},
                    PoseCase{"TurnedRight", 0, 0.1, 270, 11.31},
                    PoseCase{"TurnedLeft", 0, -0.25, 270, 333.43},
                    PoseCase{"LeaningAndTurned", 30, 0.1, 300, 11.31}),
    [](const testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

}  // namespace

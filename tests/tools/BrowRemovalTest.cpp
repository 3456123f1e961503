#include "quality/BrowQuality.h"
#include "server/BrowRemoval.h"
#include "tools/FacePhotos.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

namespace {

using namespace servertest;

struct Removed {
    FacePhoto face;
    cv::Mat browless;
};

Removed removedFrom(const char* fixture) {
    Removed removed{facePhoto(fixture), {}};
    removed.browless = refserver::removeBrows(removed.face.photo, removed.face.landmarks);
    return removed;
}

int lengths(double share, const refserver::FaceLandmarks& landmarks) {
    return int(std::lround(share * refserver::browLength(landmarks)));
}

// Thick brows whose lower edge almost meets the lid: all of them goes, nothing of the eye does.
TEST(BrowRemoval, TakesAwayBrowsThatSitCloseToTheEyes) {
    const Removed removed = removedFrom("faces/Tom_Cruise_avp_2014_4.jpg");
    const auto regions = browquality::measureRegions(removed.face.photo, removed.face.landmarks);
    EXPECT_GT(browquality::browDarkness(removed.face.photo, regions), 0.25);
    EXPECT_LT(browquality::browDarkness(removed.browless, regions), 0.1);
    const cv::Mat eyesAndLashes =
        eyesOf(removed.face.photo.size(), removed.face.landmarks, lengths(0.03, removed.face.landmarks));
    EXPECT_LT(meanDifference(removed.face.photo, removed.browless, eyesAndLashes), 1.0);
}

// A fringe that comes down to the brows stays as it is.
TEST(BrowRemoval, LeavesTheHairAboveTheBrowsAlone) {
    const Removed removed = removedFrom("astronaut.png");
    const cv::Mat photoArea(removed.face.photo.size(), CV_8UC1, cv::Scalar(255));
    const cv::Mat fringe = refserver::browLineBand(cv::Rect(cv::Point(0, 0), removed.face.photo.size()),
                                                   removed.face.landmarks, -0.45, 0.2);
    cv::Mat gray;
    cv::cvtColor(removed.face.photo, gray, cv::COLOR_BGR2GRAY);
    ASSERT_LT(cv::mean(gray, fringe)[0], 120) << "the band should lie in the fringe";
    EXPECT_LT(meanDifference(removed.face.photo, removed.browless, fringe), 0.2);
}

// Fine hairs too faint to count as brow darken the skin around dark brows: the skin that takes the
// brows' place is as light as the skin beyond that fringe, not as the skin under it, on a face lit
// evenly or from one side.
class FringedBrows : public testing::TestWithParam<double> {};

TEST_P(FringedBrows, GiveWayToSkinAsLightAsTheSkinBeyondTheirFringe) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const DrawnFace drawn =
        drawnFace(face.landmarks, face.photo.size(), {.shadeAcross = GetParam(), .fringeReach = 0.1});
    const cv::Mat browless = refserver::removeBrows(drawn.photo, face.landmarks);
    const auto regions = browquality::measureRegions(drawn.photo, face.landmarks);
    EXPECT_LT(std::abs(browquality::browDarkness(browless, regions)), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Light, FringedBrows, testing::Values(0.0, 0.5));

// The skin that takes the brows' place has the level of the skin around them, not that of its
// lightest grain, however coarse the grain and however the light falls across the face, even where
// the shade around one brow is so deep that its skin's colour is far from that of the lit skin.
class GrainedSkin : public testing::TestWithParam<FaceDrawing> {};

TEST_P(GrainedSkin, TakesTheBrowsPlaceAtTheLevelOfTheSkinAroundThem) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const DrawnFace drawn = drawnFace(face.landmarks, face.photo.size(), GetParam());
    const cv::Mat browless = refserver::removeBrows(drawn.photo, face.landmarks);
    const cv::Mat brows = browquality::measureRegions(drawn.photo, face.landmarks).brows;
    EXPECT_LT(levelOffSkin(browless, drawn, brows), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Grain, GrainedSkin,
                         testing::Values(FaceDrawing{.grain = 4.0}, FaceDrawing{.grain = 10.0, .grainSize = 2.0},
                                         FaceDrawing{.shadeAcross = 0.5, .grain = 10.0, .grainSize = 2.0},
                                         FaceDrawing{.shadeAcross = 0.6, .shadeFrom = 0.8, .grain = 10.0,
                                                     .grainSize = 2.0}),
                         [](const testing::TestParamInfo<FaceDrawing>& info) {
                             const char* light = info.param.shadeAcross == 0 ? "EvenlyLit"
                                                 : info.param.shadeFrom > 0  ? "ShadedAroundOneBrow"
                                                                             : "LitFromOneSide";
                             return std::string(info.param.grainSize > 0 ? "Mottled" : "Fine") + light;
                         });

// A brow ridge facing the light is lighter right above and right below the brows than the skin
// further off: the skin that takes the brows' place is lit nearly as the ridge is, not a band as
// dark as the skin beyond it, on a face lit evenly or from one side.
class LitRidge : public testing::TestWithParam<FaceDrawing> {};

TEST_P(LitRidge, GivesWayToSkinAsLightAsTheRidge) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const DrawnFace drawn = drawnFace(face.landmarks, face.photo.size(), GetParam());
    const cv::Mat browless = refserver::removeBrows(drawn.photo, face.landmarks);
    const cv::Mat brows = refserver::browLineBand(cv::Rect(cv::Point(0, 0), face.photo.size()), face.landmarks, 0.06,
                                                  0.14);
    EXPECT_LT(levelOffSkin(browless, drawn, brows), 0.08);
}

INSTANTIATE_TEST_SUITE_P(Light, LitRidge,
                         testing::Values(FaceDrawing{.ridgeLight = 0.2},
                                         FaceDrawing{.shadeAcross = 0.3, .ridgeLight = 0.2}));

// Where the face turns away from the light at one brow's tail, so deep into shade that its skin
// there has lost the lit skin's colour, the tail gives way to skin as dark as the shade around it,
// not to the light of the brow's middle carried along the brow.
class ShadedTail : public testing::TestWithParam<double> {};

TEST_P(ShadedTail, GivesWayToSkinNoLighterThanTheShadeAroundIt) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const DrawnFace drawn =
        drawnFace(face.landmarks, face.photo.size(), {.shadeAcross = GetParam(), .shadeFrom = 0.75});
    const cv::Mat browless = refserver::removeBrows(drawn.photo, face.landmarks);
    const double length = refserver::browLength(face.landmarks);
    const cv::Point2f down = refserver::faceDown(face.landmarks) * float(0.06 * length);
    cv::Mat tail = cv::Mat::zeros(drawn.photo.size(), CV_8UC1);
    cv::line(tail, face.landmarks[25] + down, face.landmarks[26] + down, cv::Scalar(255),
             int(std::lround(0.14 * length)));
    EXPECT_LT(levelOffSkin(browless, drawn, tail), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Light, ShadedTail, testing::Values(0.7, 0.85));

// Below the brows, the lids' creases stay just as they are, at any distance from the brows; brow
// hairs that hang down onto the lids go with the brows, across a crease too (which is then no longer
// one line, and goes with them). The eyes lie a little lower than on the photo whose landmarks the
// face is drawn on, so that the lids have room for a crease.
struct Lids {
    const char* name;
    double creaseAbove;
    double hairsDownTo;
    bool creaseStays;
};

class LidsBelowBrows : public testing::TestWithParam<Lids> {};

TEST_P(LidsBelowBrows, KeepTheirCreasesAndLoseTheBrowsHairs) {
    const FacePhoto photo = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    refserver::FaceLandmarks landmarks = photo.landmarks;
    const cv::Point2f lower = refserver::faceDown(landmarks) * float(0.1 * refserver::browLength(landmarks));
    for (std::size_t eye = 36; eye < 48; ++eye) {
        landmarks.points[eye] += lower;
    }
    const DrawnFace drawn = drawnFace(landmarks, photo.photo.size(),
                                      {.creaseAbove = GetParam().creaseAbove, .hairsDownTo = GetParam().hairsDownTo});
    const cv::Mat browless = refserver::removeBrows(drawn.photo, landmarks);
    if (GetParam().creaseStays) {
        EXPECT_LT(meanDifference(drawn.photo, browless, drawn.crease), 1.0);
    }
    if (cv::countNonZero(drawn.hairsOnLids) > 0) {
        EXPECT_LT(levelOffSkin(browless, drawn, drawn.hairsOnLids), 0.1);
    }
    const cv::Mat brow = refserver::browLineBand(cv::Rect(cv::Point(0, 0), drawn.photo.size()), landmarks, 0.06, 0.1);
    EXPECT_LT(levelOffSkin(browless, drawn, brow), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Lids, LidsBelowBrows,
                         testing::Values(Lids{"CreaseJustAboveTheEyes", 0.06, 0.0, true},
                                         Lids{"CreaseHigherUpTheLids", 0.1, 0.0, true},
                                         Lids{"HairsHangingOntoTheLids", 0.0, 0.045, false},
                                         Lids{"HairsHangingOntoCreasedLids", 0.06, 0.045, false}),
                         [](const testing::TestParamInfo<Lids>& info) { return std::string(info.param.name); });

class RemovedBrows : public testing::TestWithParam<const char*> {};

TEST_P(RemovedBrows, LeaveSkinAsTexturedAsTheForeheadAndNoSeam) {
    const Removed removed = removedFrom(GetParam());
    const auto& landmarks = removed.face.landmarks;
    const auto regions = browquality::measureRegions(removed.face.photo, landmarks);
    const cv::Mat changed = browquality::changedRegion(removed.face.photo, removed.browless);
    EXPECT_GE(browquality::textureKept(removed.browless, changed, regions, landmarks), 0.7);
    EXPECT_LE(browquality::seam(removed.browless, changed, landmarks), 1.3);
    EXPECT_LT(browquality::browDarkness(removed.browless, regions),
              0.5 * browquality::browDarkness(removed.face.photo, regions));
}

// A phone's main camera makes brows several times longer than a selfie's: they go as fully, and the
// skin that takes their place keeps the photo's own fine texture, not that of a reduced copy.
TEST(BrowRemoval, TakesAwayLongBrowsKeepingTheSkinsTextureAtFullSize) {
    constexpr float enlargement = 3.0f;
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    cv::Mat photo;
    cv::resize(face.photo, photo, cv::Size(), enlargement, enlargement, cv::INTER_CUBIC);
    refserver::FaceLandmarks landmarks = face.landmarks;
    for (cv::Point2f& point : landmarks.points) {
        point = (point + cv::Point2f(0.5f, 0.5f)) * enlargement - cv::Point2f(0.5f, 0.5f);
    }
    const cv::Mat browless = refserver::removeBrows(photo, landmarks);
    const auto regions = browquality::measureRegions(photo, landmarks);
    const cv::Mat changed = browquality::changedRegion(photo, browless);
    EXPECT_LT(browquality::browDarkness(browless, regions), 0.1);
    EXPECT_GE(browquality::textureKept(browless, changed, regions, landmarks), 0.7);
    EXPECT_LE(browquality::seam(browless, changed, landmarks), 1.3);
    EXPECT_LT(meanDifference(photo, browless, eyesOf(photo.size(), landmarks, lengths(0.03, landmarks))), 1.0);
    cv::Mat outside(photo.size(), CV_8UC1, cv::Scalar(255));
    outside(refserver::removalArea(landmarks, photo.size())).setTo(0);
    EXPECT_EQ(meanDifference(photo, browless, outside), 0.0);
}

// A photo cut off across the brows' area, as a selfie cut at the forehead or the side of the face
// is: what is left of the area, a single row or column included, is worked on, and nothing beyond it.
struct CutOff {
    const char* name;
    bool atTheTop;  // else at the left
    int left;       // rows or columns of the brows' area left in the photo
    bool acrossABrow = false;  // the photo is no more than those rows or columns, and they run through a brow
};

class CutOffBrows : public testing::TestWithParam<CutOff> {};

TEST_P(CutOffBrows, LeaveTheRestOfThePhotoAsItIs) {
    const CutOff cutOff = GetParam();
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const cv::Rect area = refserver::removalArea(face.landmarks, face.photo.size());
    cv::Rect kept(cutOff.atTheTop ? cv::Point(0, area.br().y - cutOff.left) : cv::Point(area.br().x - cutOff.left, 0),
                  face.photo.size());
    if (cutOff.acrossABrow) {
        const cv::Point inBrow = face.landmarks[19] + refserver::faceDown(face.landmarks) *
                                                          float(0.06 * refserver::browLength(face.landmarks));
        kept = cutOff.atTheTop ? cv::Rect(0, inBrow.y, face.photo.cols, cutOff.left)
                               : cv::Rect(inBrow.x, 0, cutOff.left, face.photo.rows);
    }
    kept &= cv::Rect(cv::Point(0, 0), face.photo.size());
    const cv::Mat photo = face.photo(kept).clone();
    refserver::FaceLandmarks landmarks = face.landmarks;
    for (cv::Point2f& point : landmarks.points) {
        point -= cv::Point2f(kept.tl());
    }
    const cv::Mat browless = refserver::removeBrows(photo, landmarks);
    ASSERT_EQ(browless.size(), photo.size());
    cv::Mat outside(photo.size(), CV_8UC1, cv::Scalar(255));
    outside(refserver::removalArea(landmarks, photo.size())).setTo(0);
    EXPECT_EQ(meanDifference(photo, browless, outside), 0.0);
    if (cutOff.acrossABrow) {
        EXPECT_GT(meanDifference(photo, browless, cv::Mat(photo.size(), CV_8UC1, cv::Scalar(255))), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, CutOffBrows,
                         testing::Values(CutOff{"OneRow", true, 1}, CutOff{"TwoRows", true, 2},
                                         CutOff{"OneColumn", false, 1}, CutOff{"TwoColumns", false, 2},
                                         CutOff{"OneRowAcrossABrow", true, 1, true},
                                         CutOff{"OneColumnAcrossABrow", false, 1, true}),
                         [](const testing::TestParamInfo<CutOff>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Faces, RemovedBrows,
                         testing::Values("faces/Tom_Cruise_avp_2014_4.jpg", "faces/2008_002506.jpg",
                                         "faces/bald_guys.jpg"));

}  // namespace

#include "quality/BrowQuality.h"
#include "tools/FacePhotos.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using namespace servertest;

// What the measures are for: a flat patch with a hard edge over the brows scores as texture lost
// and as a seam, the brows under it as gone; the photo itself leaves nothing changed to measure.
TEST(BrowQuality, ScoresAFlatHardEdgedPatchAsTextureLostAndSeam) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const auto regions = browquality::measureRegions(face.photo, face.landmarks);
    cv::Mat patched = face.photo.clone();
    cv::Mat patch;
    cv::dilate(regions.brows, patch, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(15, 15)));
    patched.setTo(cv::mean(face.photo, regions.foreheadSkin), patch);

    const cv::Mat changed = browquality::changedRegion(face.photo, patched);
    EXPECT_LT(browquality::textureKept(patched, changed, regions, face.landmarks), 0.3);
    EXPECT_GT(browquality::seam(patched, changed, face.landmarks), 1.5);
    EXPECT_LT(std::abs(browquality::browDarkness(patched, regions)), 0.05);
    EXPECT_GT(browquality::browDarkness(face.photo, regions), 0.25);
    EXPECT_EQ(cv::countNonZero(browquality::changedRegion(face.photo, face.photo)), 0);
}

// On a face lit from one side the brows of its shaded half lie far below the lit forehead, yet skin
// without brows is as light as the forehead above it wherever it lies.
TEST(BrowQuality, JudgesEachStretchOfBrowAgainstTheForeheadAboveIt) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const DrawnFace drawn = drawnFace(face.landmarks, face.photo.size(), {.shadeAcross = 0.5});
    const auto regions = browquality::measureRegions(drawn.photo, face.landmarks);
    EXPECT_LT(std::abs(browquality::browDarkness(drawn.browless, regions)), 0.02);
    EXPECT_GT(browquality::browDarkness(drawn.photo, regions), 0.25);
}

TEST(BrowQuality, ScoresNaturalImagesWithOpenCVsModel) {
    const auto score = browquality::NaturalImageScore::load("/usr/share/opencv4/quality");
    ASSERT_TRUE(score);
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    const cv::Mat crop = face.photo(browquality::browCrop(face.photo.size(), face.landmarks));
    cv::Mat smeared;
    cv::GaussianBlur(crop, smeared, cv::Size(), 6.0);
    EXPECT_GT(score->of(smeared), score->of(crop) + 10);
    EXPECT_FALSE(browquality::NaturalImageScore::load("/nonexistent"));
}

}  // namespace

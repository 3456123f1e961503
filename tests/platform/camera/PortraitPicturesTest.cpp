/*
 * Tests the free functions that cut the portrait part of a camera picture and turn it into a
 * preview picture or a still JPEG. A parameterised suite checks `portraitRegion` over several
 * picture shapes. The preview tests check size, RGBA layout, colours and mirroring. The photo test
 * checks that mirroring and a darkening curve reach the JPEG and that the input picture is left
 * unchanged.
 */
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/CameraFixtures.h"
#include "platform/camera/CurvesFilter.h"
#include "platform/camera/PortraitPictures.h"

namespace {

using camerafixtures::quarters;

struct RegionCase {
    const char* name;
    cv::Size picture;
    double aspect;
    // The expected rectangle within `picture` for the proportions `aspect` (width over height).
    cv::Rect region;
};

class PortraitRegion : public testing::TestWithParam<RegionCase> {};

TEST_P(PortraitRegion, IsTheCentredPartWithTheGivenProportions) {
    EXPECT_EQ(platform::portraitRegion(GetParam().picture, GetParam().aspect), GetParam().region);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PortraitRegion,
    testing::Values(RegionCase{"Webcam", {1280, 720}, 750.0 / 1334.0, {437, 0, 405, 720}},
                    RegionCase{"Square", {512, 512}, 9.0 / 16.0, {112, 0, 288, 512}},
                    RegionCase{"TallerThanTheScreen", {300, 1000}, 0.5, {0, 200, 300, 600}},
                    RegionCase{"SameProportions", {750, 1334}, 750.0 / 1334.0, {0, 0, 750, 1334}},
                    RegionCase{"NoProportions", {640, 480}, 0, {0, 0, 640, 480}}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(PreviewPicture, IsTheRegionFilteredAsRgbaOfThePreviewsSize) {
    const cv::Mat picture = quarters(200, 400);
    const platform::CurvesFilter straight;

    // The 200 by 400 picture already has the preview's 1:2 proportions, so it is only scaled down
    // to 100 by 200.
    const cv::Mat shown = platform::previewPicture(picture, {100, 200}, false, straight);

    ASSERT_EQ(shown.type(), CV_8UC4);
    ASSERT_EQ(shown.size(), cv::Size(100, 200));
    EXPECT_EQ(shown.at<cv::Vec4b>(10, 10), cv::Vec4b(0, 0, 255, 255));    // blue, top left
    EXPECT_EQ(shown.at<cv::Vec4b>(10, 90), cv::Vec4b(0, 255, 0, 255));    // green, top right
    EXPECT_EQ(shown.at<cv::Vec4b>(190, 90), cv::Vec4b(255, 0, 0, 255));   // red, bottom right

    // Mirroring swaps left and right: blue moves to the top right and red to the bottom left.
    const cv::Mat mirrored = platform::previewPicture(picture, {100, 200}, true, straight);
    EXPECT_EQ(mirrored.at<cv::Vec4b>(10, 90), cv::Vec4b(0, 0, 255, 255));
    EXPECT_EQ(mirrored.at<cv::Vec4b>(190, 10), cv::Vec4b(255, 0, 0, 255));
}

TEST(StillPhoto, IsAJpegOfTheWholeRegionMirroredAndFiltered) {
    const cv::Mat picture = quarters(200, 400);
    // A composite curve from 0→0 to 255→128 halves every channel.
    const platform::CurvesFilter darker(
        platform::ToneCurves{platform::ToneCurve{{{0, 0}, {255, 128}}}, {}, {}, {}});

    const std::optional<platform::Bytes> jpeg = platform::stillPhotoJpeg(picture, true, &darker);

    ASSERT_TRUE(jpeg.has_value());
    const cv::Mat photo = cv::imdecode(*jpeg, cv::IMREAD_COLOR);
    ASSERT_EQ(photo.size(), cv::Size(200, 400));
    const cv::Vec3b topRight = photo.at<cv::Vec3b>(20, 180);
    // 255 halves to 128; the tolerance allows for JPEG loss.
    EXPECT_NEAR(topRight[0], 128, 6);  // the blue quarter, mirrored and darkened
    EXPECT_LT(topRight[1], 10);
    const cv::Vec3b bottomRight = photo.at<cv::Vec3b>(380, 180);
    EXPECT_NEAR(bottomRight[0], 128, 6);  // the white quarter
    EXPECT_NEAR(bottomRight[2], 128, 6);
    // The camera's own picture is left as it was.
    EXPECT_EQ(picture.at<cv::Vec3b>(20, 20), cv::Vec3b(255, 0, 0));
}

}  // namespace

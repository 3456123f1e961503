/*
 * Tests WaterMark's image helpers on synthetic pictures: finding the face rectangle, cropping a
 * portrait into an ellipse, and stamping a mark, logo or text. gradient makes every pixel encode
 * its own position, so a crop or copy can be checked by comparing one pixel with the source. solid
 * gives flat colours whose regions can be counted with countNear. Channel 0 is red throughout,
 * since the pictures are RGBA.
 */
#include "makeover/WaterMark.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "FaceImages.h"
#include "makeover/FaceDetection.h"
#include "platform/render/UIGraphicsImageContext.h"

namespace velorin {
namespace {

using platform::Rect;
using platform::Size;
using platform::UIImage;
using platform::UIImagePtr;

// RGBA order, opaque.
const cv::Vec4b kRed{255, 0, 0, 255};
const cv::Vec4b kGreen{0, 255, 0, 255};
const cv::Vec4b kBlue{0, 0, 255, 255};

// A picture without a face whose every pixel tells where it is: red grows to the right, green
// downwards.
UIImagePtr gradient(int width, int height, double scale = 1) {
    // at[0] is the row and at[1] is the column. At width 640, column 0 gets red 0 and column 639
    // gets red 255·639/639 = 255. The max(1, …) keeps a one-pixel-wide picture from dividing by
    // zero.
    cv::Mat rgba(height, width, CV_8UC4);
    rgba.forEach<cv::Vec4b>([&](cv::Vec4b& pixel, const int* at) {
        pixel = {static_cast<uchar>(255 * at[1] / std::max(1, width - 1)),
                 static_cast<uchar>(255 * at[0] / std::max(1, height - 1)), 90, 255};
    });
    // `scale` is pixels per point, so gradient(641, 481, 2) measures 320.5 × 240.5 points.
    return UIImage::imageWithPixels(rgba, scale);
}

UIImagePtr solid(int width, int height, cv::Vec4b colour, double scale = 1) {
    return UIImage::imageWithPixels(cv::Mat(height, width, CV_8UC4, cv::Scalar(colour[0], colour[1], colour[2], colour[3])),
                                    scale);
}

// cv::Mat::at takes the row first.
cv::Vec4b pixelAt(const UIImagePtr& image, int x, int y) { return image->pixels().at<cv::Vec4b>(y, x); }

// Compares all four channels, alpha included, and fails if any one differs by more than
// `tolerance`.
bool near(cv::Vec4b actual, cv::Vec4b expected, int tolerance = 12) {
    for (int channel = 0; channel < 4; ++channel) {
        if (std::abs(actual[channel] - expected[channel]) > tolerance) {
            return false;
        }
    }
    return true;
}

// How many pixels of the area are near the colour.
int countNear(const UIImagePtr& image, const cv::Rect& area, cv::Vec4b colour, int tolerance = 60) {
    int count = 0;
    // Parts of the area outside the picture are dropped, so an area that runs past the edge is
    // only counted where it overlaps the picture.
    const cv::Rect within = area & cv::Rect(0, 0, image->pixelWidth(), image->pixelHeight());
    for (int y = within.y; y < within.y + within.height; ++y) {
        for (int x = within.x; x < within.x + within.width; ++x) {
            count += near(pixelAt(image, x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

TEST(RectWithFaces, IsAnEmptyRectangleAtTheCentreWithoutAFace) {
    // 640 × 480 has its centre at (320, 240). 641 × 481 at scale 2 is 320.5 × 240.5 points, so its
    // centre is at (160.25, 120.25).
    EXPECT_EQ(WaterMark::rectWithFaces(*gradient(640, 480)), Rect(320, 240, 0, 0));
    EXPECT_EQ(WaterMark::rectWithFaces(*gradient(641, 481, 2)), Rect(160.25, 120.25, 0, 0));
}

TEST(RectWithFaces, IsTheFaceTheFaceCheckFinds) {
    const UIImagePtr portrait = faceimages::imageOf(faceimages::astronautRGBA());

    const Rect face = WaterMark::rectWithFaces(*portrait);

    const UIImagePtr checked = FaceDetection().FaceDetect(*portrait);
    ASSERT_NE(checked, nullptr);
    // The face rectangle must agree in size with the image that FaceDetection returns.
    EXPECT_EQ(face.size, checked->size());
    EXPECT_GT(face.size.width, 60);
    EXPECT_LE(face.maxX(), 512);
    EXPECT_LE(face.maxY(), 512);
}

TEST(RectWithFaces, UnitesEveryFace) {
    const cv::Mat one = faceimages::astronautRGBA();
    const Rect single = WaterMark::rectWithFaces(*faceimages::imageOf(one));

    // sideBySide puts a second copy to the right, so the union should grow by one picture width.
    const Rect both = WaterMark::rectWithFaces(*faceimages::imageOf(faceimages::sideBySide(one)));

    EXPECT_NEAR(both.minX(), single.minX(), 4);
    EXPECT_NEAR(both.maxX(), single.maxX() + one.cols, 4);
    EXPECT_NEAR(both.size.height, single.size.height, 8);
}

// `param` is the rectangle in points, `picture` is the gradient's pixel size, and `crop` is the
// expected pixel rectangle.
struct CropCase {
    const char* name;
    Rect param;
    cv::Size picture;
    cv::Rect crop;

    friend void PrintTo(const CropCase& c, std::ostream* out) { *out << c.name; }
};

class PortraitCrop : public ::testing::TestWithParam<CropCase> {};

// In "inside", Rect(300, 400, 100, 80) widens by 25 on each side to 275 … 425 and extends 40
// upwards to 360 … 480, giving (275, 360, 150, 120). In "top edge clamped", 30 − 50 is clamped to
// 0, so the height becomes 130.
TEST_P(PortraitCrop, IsTheWidenedRectangleClampedAtTheLeftAndTop) {
    const CropCase& c = GetParam();
    const UIImagePtr photo = gradient(c.picture.width, c.picture.height);

    const UIImagePtr portrait = WaterMark::circleImage(photo, c.param);

    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->pixelWidth(), c.crop.width);
    EXPECT_EQ(portrait->pixelHeight(), c.crop.height);
    EXPECT_EQ(portrait->scale(), 1);
    // The middle of the portrait is the middle of the crop, unchanged.
    const cv::Point middle(c.crop.width / 2, c.crop.height / 2);
    // Tolerance 2. The gradient gives a shifted crop a different colour, so any offset shows up.
    EXPECT_TRUE(near(pixelAt(portrait, middle.x, middle.y), pixelAt(photo, c.crop.x + middle.x, c.crop.y + middle.y), 2));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, PortraitCrop,
    ::testing::Values(CropCase{"inside", Rect(300, 400, 100, 80), {1000, 1000}, {275, 360, 150, 120}},
                      CropCase{"left edge clamped", Rect(20, 100, 200, 200), {1000, 1000}, {0, 0, 240, 300}},
                      CropCase{"top edge clamped", Rect(400, 30, 100, 100), {1000, 1000}, {375, 0, 150, 130}},
                      CropCase{"cut at the right and bottom", Rect(900, 900, 200, 200), {1000, 1000},
                               {850, 800, 150, 200}},
                      CropCase{"fractions made whole outwards", Rect(100.5, 200.5, 40, 40), {1000, 1000},
                               {90, 180, 61, 61}},
                      CropCase{"no width: the whole picture", Rect(500, 500, 0, 80), {640, 480}, {0, 0, 640, 480}},
                      CropCase{"the empty centre of no face", Rect(320, 240, 0, 0), {640, 480}, {0, 0, 640, 480}}));

TEST(PortraitCrop, IsAnEllipseWithARedRimInsideAndClearCorners) {
    // The widened crop of this rectangle is (50, 50, 300, 150), hence the 300 × 150 size checked
    // below.
    const UIImagePtr portrait = WaterMark::circleImage(solid(400, 300, kBlue), Rect(100, 100, 200, 100));
    ASSERT_NE(portrait, nullptr);
    ASSERT_EQ(portrait->pixelWidth(), 300);
    ASSERT_EQ(portrait->pixelHeight(), 150);

    // The four corners and (30, 15) lie outside the ellipse and must be fully transparent.
    for (const cv::Point corner : {cv::Point(0, 0), cv::Point(299, 0), cv::Point(0, 149), cv::Point(299, 149),
                                   cv::Point(30, 15)}) {
        EXPECT_EQ(pixelAt(portrait, corner.x, corner.y)[3], 0) << corner;
    }
    // The rim at the ends of the axes, one point wide inside the edge.
    for (const cv::Point rim : {cv::Point(0, 75), cv::Point(299, 75), cv::Point(150, 0), cv::Point(150, 149)}) {
        const cv::Vec4b pixel = pixelAt(portrait, rim.x, rim.y);
        EXPECT_GT(pixel[0], 150) << rim;
        EXPECT_LT(pixel[2], 100) << rim;
    }
    // Three pixels in, the rim has already given way to the picture, and the centre is exactly
    // blue.
    EXPECT_TRUE(near(pixelAt(portrait, 3, 75), kBlue, 2));
    EXPECT_TRUE(near(pixelAt(portrait, 150, 75), kBlue, 0));
}

TEST(PortraitCrop, OfARectangleOutsideThePictureIsNothing) {
    // A rectangle wholly off the picture gives nullptr, and so does a null photo.
    EXPECT_EQ(WaterMark::circleImage(gradient(100, 100), Rect(500, 500, 20, 20)), nullptr);
    EXPECT_EQ(WaterMark::circleImage(nullptr, Rect(0, 0, 20, 20)), nullptr);
}

TEST(PortraitCrop, OfAPhotoWithoutAFaceIsTheWholePhotoInAnEllipse) {
    const UIImagePtr photo = gradient(320, 240);

    // The photo has no face, so the empty centre rectangle comes back and the whole photo is kept.
    const UIImagePtr portrait = WaterMark::circleImage(photo, WaterMark::rectWithFaces(*photo));

    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->size(), (Size{320, 240}));
    EXPECT_EQ(pixelAt(portrait, 0, 0)[3], 0);
    EXPECT_TRUE(near(pixelAt(portrait, 160, 120), pixelAt(photo, 160, 120), 2));
}

TEST(WaterMarkImage, SitsTenPointsInFromTheRightAtTheBottomEdge) {
    const UIImagePtr marked = WaterMark::addImage(solid(640, 480, kBlue), solid(50, 10, kGreen));

    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->size(), (Size{640, 480}));
    // The 50 × 10 mark covers a 100 × 25 block at x 530 … 629 and y 455 … 479: ten in from the
    // right and flush with the bottom. The whole-picture count equals the block's count, so there
    // is no green anywhere else.
    EXPECT_EQ(countNear(marked, cv::Rect(530, 455, 100, 25), kGreen, 2), 100 * 25);
    EXPECT_EQ(countNear(marked, cv::Rect(0, 0, 640, 480), kGreen, 2), 100 * 25);
    EXPECT_TRUE(near(pixelAt(marked, 529, 470), kBlue, 2));
    EXPECT_TRUE(near(pixelAt(marked, 630, 470), kBlue, 2));
    EXPECT_TRUE(near(pixelAt(marked, 580, 454), kBlue, 2));
}

TEST(WaterMarkImage, WithoutAMarkIsThePictureAlone) {
    // A null mark leaves the picture as it was, while a null picture gives nullptr.
    const UIImagePtr marked = WaterMark::addImage(solid(64, 48, kBlue), nullptr);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(countNear(marked, cv::Rect(0, 0, 64, 48), kBlue, 2), 64 * 48);
    EXPECT_EQ(WaterMark::addImage(nullptr, solid(10, 10, kGreen)), nullptr);
}

TEST(LogoImage, WorksOnABitmapOfWholePoints) {
    // 1007 pixels at 10 per point: 100.7 points wide, 50 high.
    const UIImagePtr picture = solid(1007, 500, kBlue, 10);
    const UIImagePtr logo = solid(20, 10, kGreen);

    const UIImagePtr marked = WaterMark::addImageLogo(picture, logo);

    ASSERT_NE(marked, nullptr);
    // 100.7 points is cut to 100 whole points, and the result has one pixel per point.
    EXPECT_EQ(marked->pixelWidth(), 100);
    EXPECT_EQ(marked->pixelHeight(), 50);
    // The logo sits exactly in the bottom-right corner, 80 … 99 by 40 … 49.
    EXPECT_EQ(countNear(marked, cv::Rect(80, 40, 20, 10), kGreen, 2), 20 * 10);
    EXPECT_EQ(countNear(marked, cv::Rect(0, 0, 100, 50), kGreen, 2), 20 * 10);
    EXPECT_TRUE(near(pixelAt(marked, 79, 45), kBlue, 2));
    EXPECT_TRUE(near(pixelAt(marked, 90, 39), kBlue, 2));
}

TEST(LogoImage, ReadsTheStoredPixelsWhateverTheOrientation) {
    cv::Mat rgba(40, 80, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    rgba(cv::Rect(0, 0, 40, 40)).setTo(cv::Scalar(255, 0, 0, 255));
    // The red half is on the left of the stored pixels. Orientation Down would show it on the
    // right.
    const UIImagePtr upsideDown = UIImage::imageWithPixels(rgba, 1, platform::UIImageOrientation::Down);

    const UIImagePtr marked = WaterMark::addImageLogo(upsideDown, nullptr);

    ASSERT_NE(marked, nullptr);
    // Red is still on the left, so the orientation was not applied.
    EXPECT_TRUE(near(pixelAt(marked, 10, 20), kRed, 2));
    EXPECT_TRUE(near(pixelAt(marked, 70, 20), kBlue, 2));
}

TEST(Caption, StandsBelowThePictureInRed) {
    const std::string caption = "眉形";
    const platform::UIFont font = platform::UIFont::boldSystemFontOfSize(20);
    const double lineHeight = platform::measureText(caption, font, 0).height;
    const double heightAt100 = platform::measureText(caption, font, 100).height;
    ASSERT_GT(lineHeight, 15);

    const UIImagePtr captioned = WaterMark::addTextC(solid(200, 100, kBlue), caption);

    ASSERT_NE(captioned, nullptr);
    // Width grows by the text's height measured at width 100, and height by one line. The 1e-6
    // keeps whole values from rounding up.
    EXPECT_EQ(captioned->pixelWidth(), static_cast<int>(std::ceil(200 + heightAt100 - 1e-6)));
    EXPECT_EQ(captioned->pixelHeight(), static_cast<int>(std::ceil(100 + lineHeight - 1e-6)));
    EXPECT_EQ(countNear(captioned, cv::Rect(0, 0, 200, 100), kBlue, 2), 200 * 100);
    const cv::Rect box(0, 100, static_cast<int>(std::ceil(heightAt100)), static_cast<int>(std::ceil(lineHeight)));
    EXPECT_GT(countNear(captioned, box, kRed), 20);
    // The red text stays in the box below the picture's left edge.
    EXPECT_EQ(countNear(captioned, cv::Rect(box.width, 100, 400, 100), kRed), 0);
}

TEST(OverlaidText, IsRedOverTheTopLeftOfABitmap200PointsWide) {
    const UIImagePtr wide = WaterMark::addText(solid(640, 120, kBlue), "Velorin 眉妆");
    ASSERT_NE(wide, nullptr);
    // The result is always 200 points wide: the 640-wide picture is cut to 200, and red appears
    // only in the top 80 rows.
    EXPECT_EQ(wide->size(), (Size{200, 120}));
    EXPECT_GT(countNear(wide, cv::Rect(0, 0, 200, 80), kRed), 30);
    EXPECT_EQ(countNear(wide, cv::Rect(0, 80, 200, 40), kRed), 0);

    const UIImagePtr narrow = WaterMark::addText(solid(100, 50, kBlue), "");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->size(), (Size{200, 50}));
    EXPECT_EQ(countNear(narrow, cv::Rect(0, 0, 100, 50), kBlue, 2), 100 * 50);
    // The 100-wide picture is padded with transparent pixels to 200, and empty text leaves the
    // picture itself unchanged.
    EXPECT_EQ(pixelAt(narrow, 150, 25)[3], 0);
}

}  // namespace
}  // namespace velorin

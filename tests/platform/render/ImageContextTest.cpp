/*
 * Tests UIGraphicsImageContext and measureText. Bitmap size is the point size times the scale
 * rounded up, and degenerate sizes or scales give an invalid context with no image. Drawn text
 * starts at the top of its rectangle and is clipped to it. Measuring the empty string gives zero,
 * and a width of 0 means the text does not wrap.
 */
#include "platform/render/UIGraphicsImageContext.h"

#include <limits>
#include <ostream>

#include <gtest/gtest.h>

namespace platform {
namespace {

// One bitmap-size case. pixelWidth 0 means the context must be invalid and give no image.
struct BitmapCase {
    const char* name;
    Size size;
    double scale;
    // 0 × 0 for no bitmap.
    int pixelWidth;
    int pixelHeight;

    // Prints only the case name in gtest messages. The names contain spaces, so the suite keeps
    // gtest's numbered test names instead of deriving names from them.
    friend void PrintTo(const BitmapCase& c, std::ostream* out) { *out << c.name; }
};

class ImageContextBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(ImageContextBitmap, HasTheSizeTimesTheScaleRoundedUpOrIsNotMade) {
    const BitmapCase& c = GetParam();
    UIGraphicsImageContext context(c.size, c.scale);

    const UIImagePtr image = context.image();

    // Validity follows from whether the case expects a bitmap at all.
    EXPECT_EQ(context.isValid(), c.pixelWidth > 0);
    if (c.pixelWidth == 0) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
    EXPECT_EQ(image->pixelHeight(), c.pixelHeight);
    EXPECT_EQ(image->scale(), c.scale);
    // Alpha 0 at the first pixel: nothing has been drawn, so a new bitmap starts transparent.
    EXPECT_EQ(image->pixels().at<cv::Vec4b>(0, 0)[3], 0) << "a new bitmap is transparent";
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Worked cases: 100.2 × 20.5 at scale 1 rounds up to 101 × 21, and 100.25 × 10 at scale 2 gives
// 200.5 → 201 by 20. A width of 0.4 gives no bitmap at all instead of rounding up to one pixel.
// Zero, negative, NaN, a side one point over kLargestSide and a zero scale each give no bitmap
// either.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageContextBitmap,
    ::testing::Values(BitmapCase{"whole points", {640, 480}, 1, 640, 480},
                      BitmapCase{"fractions rounded up", {100.2, 20.5}, 1, 101, 21},
                      BitmapCase{"at scale 2", {100.25, 10}, 2, 201, 20},
                      BitmapCase{"under a pixel", {0.4, 10}, 1, 0, 0}, BitmapCase{"no width", {0, 10}, 1, 0, 0},
                      BitmapCase{"negative", {-5, 10}, 1, 0, 0},
                      BitmapCase{"too wide", {UIGraphicsImageContext::kLargestSide + 1.0, 10}, 1, 0, 0},
                      BitmapCase{"not a number", {kNaN, 10}, 1, 0, 0}, BitmapCase{"no scale", {10, 10}, 0, 0, 0}));

TEST(ImageContextText, IsSetFromTheTopOfItsRectangleAndCutOffAtItsEdges) {
    UIGraphicsImageContext context(Size{200, 200}, 1);
    const UIFont font = UIFont::boldSystemFontOfSize(20);
    // The height of one line of this font, measured with no width limit.
    const double lineHeight = measureText("眉", font, 0).height;

    context.drawText("眉眉眉眉眉眉眉眉眉眉眉眉", font, UIColor::rgb(1, 0, 0), Rect(10, 50, 100, lineHeight * 1.5));

    const cv::Mat pixels = context.image()->pixels();
    // The box starts empty (top past the last row, bottom at −1), so if nothing is drawn the top
    // and bottom checks fail.
    int top = pixels.rows, bottom = -1, left = pixels.cols, right = -1;
    for (int y = 0; y < pixels.rows; ++y) {
        for (int x = 0; x < pixels.cols; ++x) {
            // Any pixel with alpha above 0 was touched by the text.
            if (pixels.at<cv::Vec4b>(y, x)[3] > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Text starts at the rectangle's top (y 50), within the first half line.
    EXPECT_GE(top, 50);
    EXPECT_LT(top, 50 + lineHeight / 2);
    EXPECT_LT(bottom, 50 + lineHeight * 1.5) << "the second line is cut off at the rectangle's bottom";
    EXPECT_GT(bottom, 50 + lineHeight) << "part of the second line shows";
    // Horizontally the glyphs stay within x 10 to 110, the rectangle's left and right edges.
    EXPECT_GE(left, 10);
    EXPECT_LT(right, 110);
}

TEST(MeasuredText, OfNothingIsNothingAndWrapsAtTheWidth) {
    const UIFont font = UIFont::systemFontOfSize(16);
    // The empty string measures 0 × 0 even when a width is given.
    EXPECT_EQ(measureText("", font, 100), (Size{0, 0}));
    // Width 0 means no wrapping: the phrase measures wider than 60 on one line.
    const Size oneLine = measureText("a few words to wrap", font, 0);
    const Size wrapped = measureText("a few words to wrap", font, 60);
    EXPECT_GT(oneLine.width, 60);
    EXPECT_LE(wrapped.width, 60);
    // Wrapped at 60 points, the phrase takes more than two lines' height.
    EXPECT_GT(wrapped.height, 2 * oneLine.height);
}

}  // namespace
}  // namespace platform

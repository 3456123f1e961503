/*
 * Checks McuJpeg, which encodes a picture and then makes new files from it with one area of whole
 * MCUs replaced. The main check is that such a file decodes exactly as an OpenCV encode of the
 * whole changed picture at the same quality would. Other checks cover how mcuAligned grows a
 * rectangle to whole MCUs and clips it to the picture, and that withArea refuses areas that are
 * not aligned or pixels whose size does not match the area.
 */
#include "server/McuJpeg.h"

#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

using refserver::McuJpeg;
using servertest::decoded;

// The same quality goes to McuJpeg::encode and to the reference encode. The decoded pictures can
// only match to the last pixel if the two agree.
constexpr int quality = 90;

// A picture with detail everywhere, of sides that are no whole number of MCUs.
cv::Mat texturedPicture(cv::Size size) {
    cv::Mat picture(size, CV_8UC3);
    // Uniform noise from 0 to 255 in each channel, softened by a blur of sigma 1.5. The kernel
    // size follows from the sigma because cv::Size() is empty.
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::GaussianBlur(picture, picture, cv::Size(), 1.5);
    return picture;
}

// The reference: the whole picture encoded by OpenCV at `quality`, then decoded as three channels.
cv::Mat wholeEncodingDecoded(const cv::Mat& picture) {
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

struct AreaCase {
    const char* name;
    cv::Rect changed;  // before it is grown to whole MCUs
};

class ChangedArea : public testing::TestWithParam<AreaCase> {};

TEST_P(ChangedArea, DecodesAsTheWholeChangedPictureEncodedDoes) {
    // With 16×16 MCUs, 203 is 12·16 + 11 and 141 is 8·16 + 13. Both right and bottom edges
    // therefore end in part MCUs.
    const cv::Mat picture = texturedPicture(cv::Size(203, 141));
    const auto jpeg = McuJpeg::encode(picture, quality);
    ASSERT_TRUE(jpeg);
    // For example "inside" {40, 30, 50, 20} spans x 40..90 and y 30..50. This grows to x 32..96
    // and y 16..64, which is Rect(32, 16, 64, 48).
    const cv::Rect area = jpeg->mcuAligned(GetParam().changed);

    cv::Mat changed = picture.clone();
    cv::rectangle(changed, GetParam().changed, cv::Scalar(30, 200, 90), cv::FILLED);
    // The anti-aliased circle of radius 5 can reach past the rectangle, as it does for "first MCU"
    // with its centre at (2, 2). Only the rectangle is taken into `expected` below.
    cv::circle(changed, (GetParam().changed.tl() + GetParam().changed.br()) / 2, 5, cv::Scalar(250, 10, 10), -1,
               cv::LINE_AA);
    cv::Mat expected = picture.clone();
    // Pixels of the grown area outside the changed rectangle stay those of the original picture.
    changed(GetParam().changed).copyTo(expected(GetParam().changed));

    // clone() gives a matrix of exactly the area's size, made from the expected picture.
    const auto file = jpeg->withArea(area, expected(area).clone());
    ASSERT_TRUE(file);
    const cv::Mat read = decoded(*file);
    ASSERT_EQ(read.size(), picture.size());
    // NORM_INF of 0 means every pixel of every channel is equal.
    EXPECT_EQ(cv::norm(read, wholeEncodingDecoded(expected), cv::NORM_INF), 0.0) << GetParam().name;
    // The file must also differ from the unchanged picture's encoding, so the change really
    // reached it.
    EXPECT_GT(cv::norm(read, wholeEncodingDecoded(picture), cv::NORM_INF), 0.0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ChangedArea,
    testing::Values(AreaCase{"inside", {40, 30, 50, 20}}, AreaCase{"first MCU", {0, 0, 5, 5}},
                    AreaCase{"bottom right, part MCUs", {180, 120, 23, 21}}, AreaCase{"whole", {0, 0, 203, 141}},
                    AreaCase{"a full row", {0, 64, 203, 10}}, AreaCase{"a full column", {100, 0, 10, 141}}),
    [](const testing::TestParamInfo<AreaCase>& info) { return "case" + std::to_string(info.index); });

TEST(McuJpeg, GrowsAreasToWholeMcusWithinThePicture) {
    const auto jpeg = McuJpeg::encode(texturedPicture(cv::Size(203, 141)), quality);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->mcuSize(), cv::Size(16, 16));
    // x 17..19 grows to 16..32 and y 3..17 grows to 0..32.
    EXPECT_EQ(jpeg->mcuAligned({17, 3, 2, 14}), cv::Rect(16, 0, 16, 32));
    // x 190..230 grows to 176 but is clipped at 203, giving width 27. y 130..170 grows to 128 and
    // is clipped at 141, giving height 13.
    EXPECT_EQ(jpeg->mcuAligned({190, 130, 40, 40}), cv::Rect(176, 128, 27, 13));
    // An area wholly outside the picture grows to nothing.
    EXPECT_TRUE(jpeg->mcuAligned({300, 10, 5, 5}).empty());
}

TEST(McuJpeg, RefusesAnAreaNotOfWholeMcusOrPixelsOfAnotherSize) {
    const cv::Mat picture = texturedPicture(cv::Size(64, 48));
    const auto jpeg = McuJpeg::encode(picture, quality);
    ASSERT_TRUE(jpeg);
    // x 8 is not a multiple of the 16-pixel MCU.
    EXPECT_FALSE(jpeg->withArea({8, 0, 16, 16}, picture({8, 0, 16, 16}).clone()));
    // The area is aligned, but the pixels are 32 wide for an area 16 wide.
    EXPECT_FALSE(jpeg->withArea({16, 0, 16, 16}, picture({0, 0, 32, 16}).clone()));
    EXPECT_FALSE(jpeg->withArea({}, cv::Mat()));
}

}  // namespace

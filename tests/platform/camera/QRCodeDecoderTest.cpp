/*
 * Checks decodeQRCode, which takes a grey camera frame and an optional rect of interest in unit
 * coordinates. It returns the code's text with its bounds as fractions of the whole frame, or
 * nothing when no code can be read. Texts cover several scripts and control characters. The area
 * checks show that the rect limits where the decoder looks without changing the frame the bounds
 * refer to.
 */
#include "platform/camera/QRCodeDecoder.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "support/QRCodePictures.h"

namespace platform {
namespace {

// Scenes are drawn in BGR, but the decoder is given single-channel frames.
cv::Mat greyOf(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

struct TextCase {
    const char* name;
    std::string text;

    // Lets gtest name each case by its label instead of printing the text itself.
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class QRCodeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(QRCodeText, IsReadAsWrittenInAFrameOfTheCamera) {
    const cv::Mat code = testsupport::qrCodePicture(GetParam().text, 300);
    const cv::Mat frame = greyOf(testsupport::sceneWithCode(code, {1280, 720}, {700, 300}));

    const std::optional<DecodedQRCode> decoded = decodeQRCode(frame);

    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->text, GetParam().text);
    // The 300-pixel code is drawn at (700, 300), so its bounds must lie strictly within 700–1000
    // of 1280 across and 300–600 of 720 down.
    EXPECT_GT(decoded->bounds.minX(), 700.0 / 1280);
    EXPECT_LT(decoded->bounds.maxX(), 1000.0 / 1280);
    EXPECT_GT(decoded->bounds.minY(), 300.0 / 720);
    EXPECT_LT(decoded->bounds.maxY(), 600.0 / 720);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QRCodeText,
    ::testing::Values(TextCase{"address", "https://velorin.example/verify?code=A1B2C3"},
                      TextCase{"Chinese", "正品验证：眉笔 编号 0042"}, TextCase{"plain", "VELORIN-0001"},
                      TextCase{"control characters", "line one\nline two\t\x1b[31mred"}));

TEST(QRCodeArea, OnlyTheAreaIsLookedAt) {
    const cv::Mat code = testsupport::qrCodePicture("in the corner", 200);
    const cv::Mat frame = greyOf(testsupport::sceneWithCode(code, {1280, 720}, {20, 20}));

    EXPECT_TRUE(decodeQRCode(frame).has_value());
    EXPECT_FALSE(decodeQRCode(frame, Rect(0.2, 0.2, 0.8, 0.8)).has_value());
    // This rect lies wholly outside the frame, so nothing is looked at.
    EXPECT_FALSE(decodeQRCode(frame, Rect(2, 2, 1, 1)).has_value());
    const std::optional<DecodedQRCode> partly = decodeQRCode(frame, Rect(0, 0, 0.3, 0.5));
    ASSERT_TRUE(partly.has_value());
    // Bounds stay relative to the whole frame, not to the rect. An offset of 4 × 200 / 29 ≈ 27.6
    // pixels past the left edge at 20 gives about 47.6 / 1280 ≈ 0.037.
    EXPECT_NEAR(partly->bounds.minX(), 20.0 / 1280 + 4 * 200.0 / 1280 / 29, 0.02);
}

TEST(QRCodeArea, WithoutACodeOrAPictureIsNothing) {
    // An empty code picture leaves a scene that has no code in it.
    EXPECT_FALSE(decodeQRCode(greyOf(testsupport::sceneWithCode(cv::Mat(), {640, 480}, {0, 0}))).has_value());
    EXPECT_FALSE(decodeQRCode(cv::Mat()).has_value());
    // A plain white three-channel picture gives nothing.
    EXPECT_FALSE(decodeQRCode(cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(255))).has_value());
}

TEST(QRCodeArea, AnUnreadableCodeIsNothing) {
    cv::Mat code = testsupport::qrCodePicture("damaged beyond repair", 300);
    // White fills a 120 × 260 block of the 300-pixel code, too much of it for the code to be read.
    cv::rectangle(code, cv::Rect(20, 20, 120, 260), cv::Scalar(255), cv::FILLED);
    const cv::Mat frame = greyOf(testsupport::sceneWithCode(code, {1280, 720}, {500, 200}));

    EXPECT_FALSE(decodeQRCode(frame).has_value());
}

}  // namespace
}  // namespace platform

/*
 * Checks the renderer's output formats: PNG bytes, an RGBA matrix and the raw surface. The fixture
 * puts a half-transparent red 100 × 50 view on a clear window. Each test reads a pixel inside that
 * view and expects red of about 128 on an opaque black screen.
 */
#include <opencv2/imgcodecs.hpp>

#include "RenderTestSupport.h"
#include "platform/image/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace platform {
namespace {

using testing::Rgba;

class RenderOutput : public testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto view = std::make_shared<UIView>(Rect(0, 0, 100, 50));
        view->setBackgroundColor(UIColor::rgba(1, 0, 0, 0.5));
        window->addSubview(view);
        // With a clear window, the view's red at alpha 0.5 blends over black to 255 × 0.5 ≈ 128,
        // fully opaque.
        window->setBackgroundColor(UIColor::clear());
    }
};

TEST_F(RenderOutput, PNGHoldsTheFrameAtTheScreenScale) {
    // At scale 2 the 375 × 667 point window becomes 750 × 1334 pixels.
    const auto png = renderWindowToPNG(*window, 2);
    ASSERT_TRUE(png.has_value());

    const auto image = UIImage::imageWithData(*png);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    const auto& pixel = image->pixels().at<cv::Vec4b>(10, 10);
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[3], 255);
}

TEST_F(RenderOutput, RGBAPixelsAreStraightColoursOnTheBlackScreen) {
    // At scale 3 the window becomes 1125 × 2001 pixels.
    const cv::Mat rgba = renderWindowToRGBA(*window, 3);

    ASSERT_EQ(rgba.type(), CV_8UC4);
    EXPECT_EQ(rgba.cols, 1125);
    EXPECT_EQ(rgba.rows, 2001);
    const auto& inside = rgba.at<cv::Vec4b>(10, 10);
    EXPECT_NEAR(inside[0], 128, 1);
    // Pixel (400, 400) lies past the view's 300 × 150 pixels at scale 3, so only the opaque black
    // screen shows there.
    EXPECT_EQ(rgba.at<cv::Vec4b>(400, 400), cv::Vec4b(0, 0, 0, 255));
}

TEST_F(RenderOutput, UnusableScaleGivesNoSurface) {
    // Zero, negative and NaN scales must each give an invalid surface and no PNG.
    for (const double scale : {0.0, -1.0, std::nan("")}) {
        EXPECT_FALSE(renderer.render(*window, scale).isValid()) << scale;
        EXPECT_FALSE(renderWindowToPNG(*window, scale).has_value()) << scale;
    }
}

TEST_F(RenderOutput, SurfaceIsARGBWordsAsTheDisplayTakesThem) {
    const RenderSurface& surface = renderer.render(*window, 1);

    // Each pixel is read as one 32-bit word: alpha in the top byte, red in bits 16 to 23, and
    // green and blue in the low 16 bits.
    const auto* word = reinterpret_cast<const std::uint32_t*>(surface.data());
    EXPECT_EQ(surface.stride() % 4, 0);
    EXPECT_EQ(word[0] >> 24, 0xFFU);
    EXPECT_NEAR(static_cast<double>((word[0] >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(word[0] & 0xFFFF, 0U);
}

}  // namespace
}  // namespace platform

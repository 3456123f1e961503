/*
 * Tests ImageSurfaceCache, which turns UIImage pixels into cairo image surfaces and tells whether
 * an image is opaque. Premultiplied surface bytes are checked against OpenCV's own conversion for
 * every value under every alpha, and opacity is checked on opaque, rotated, almost-opaque,
 * transparent and missing images.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/UIImage.h"
#include "platform/render/ImageSurfaceCache.h"

namespace platform {
namespace {

// Wraps the surface's pixel memory in a cv::Mat without copying, using cairo's stride as the row
// step. The Mat is valid only while the surface lives.
cv::Mat pixelsOf(cairo_surface_t* surface) {
    return cv::Mat(cairo_image_surface_get_height(surface), cairo_image_surface_get_width(surface), CV_8UC4,
                   cairo_image_surface_get_data(surface),
                   static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
}

// Every value of every channel under every alpha: pictures composed with OpenCV elsewhere must
// look the same drawn here.
TEST(ImageSurfaceCache, PremultipliesEveryValueAndAlphaAsOpenCVDoes) {
    // Rows set alpha (0 to 255) and columns set the value (0 to 255), so all 65536 value/alpha
    // pairs appear.
    cv::Mat rgba(256, 256, CV_8UC4);
    rgba.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int* position) {
        const auto alpha = static_cast<unsigned char>(position[0]);
        const auto value = static_cast<unsigned char>(position[1]);
        // The three colour channels get different functions of the value, so a swapped channel
        // would show up.
        pixel = {value, static_cast<unsigned char>(255 - value), static_cast<unsigned char>(value / 3), alpha};
    });
    cv::Mat expected;
    // The reference premultiplies with OpenCV and then reorders to BGRA, the byte order in which
    // the surface is compared.
    cv::cvtColor(rgba, expected, cv::COLOR_RGBA2mRGBA);
    cv::cvtColor(expected, expected, cv::COLOR_RGBA2BGRA);
    ImageSurfaceCache cache;

    cairo_surface_t* surface = cache.surfaceFor(UIImage::imageWithPixels(rgba));

    ASSERT_NE(surface, nullptr);
    // An infinity norm of 0 means every byte of every pixel matches exactly.
    EXPECT_EQ(cv::norm(pixelsOf(surface), expected, cv::NORM_INF), 0);
}

// One opacity case. image is a factory, so each test run builds its own image.
struct OpacityCase {
    const char* name;
    std::function<UIImagePtr()> image;
    bool opaque;
};

void PrintTo(const OpacityCase& c, std::ostream* out) { *out << c.name; }

// A 20 × 30 image whose every pixel has alpha 255.
cv::Mat opaquePixels() { return cv::Mat(30, 20, CV_8UC4, cv::Scalar(10, 200, 30, 255)); }

class ImageOpacity : public ::testing::TestWithParam<OpacityCase> {};

TEST_P(ImageOpacity, IsKnownFromItsPixels) {
    ImageSurfaceCache cache;
    // Each run uses a fresh cache, so no earlier result is carried into this one.
    EXPECT_EQ(cache.isOpaque(GetParam().image()), GetParam().opaque);
}

// The almost-opaque case lowers only the very last pixel (row 29, column 19) to 254, so all pixels
// must be checked. A rotated opaque image is still opaque, and a null image counts as not opaque.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageOpacity,
    ::testing::Values(
        OpacityCase{"EveryPixelOpaque", [] { return UIImage::imageWithPixels(opaquePixels()); }, true},
        OpacityCase{"OpaqueAndTurned",
                    [] { return UIImage::imageWithPixels(opaquePixels(), 1, UIImageOrientation::Left); }, true},
        OpacityCase{"OnePixelNearlyOpaqueInTheLastRow",
                    [] {
                        cv::Mat pixels = opaquePixels();
                        pixels.at<cv::Vec4b>(29, 19)[3] = 254;
                        return UIImage::imageWithPixels(pixels);
                    },
                    false},
        OpacityCase{"Transparent",
                    [] { return UIImage::imageWithPixels(cv::Mat(4, 4, CV_8UC4, cv::Scalar(0, 0, 0, 0))); }, false},
        OpacityCase{"NoImage", [] { return UIImagePtr(); }, false}),
    [](const ::testing::TestParamInfo<OpacityCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform

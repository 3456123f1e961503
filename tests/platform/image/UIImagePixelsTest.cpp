/*
 * Tests for UIImage::imageWithPixels. It copies 8-bit RGBA pixels, gives 8-bit RGB an opaque alpha
 * while keeping the channel order, and returns null for an empty Mat or any other pixel type. The
 * size in points is the pixel size divided by the scale.
 */
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "platform/image/UIImage.h"

using platform::Size;
using platform::UIImage;

TEST(UIImagePixels, RGBAPixelsAreCopiedSoLaterChangesDoNotReachTheImage) {
    cv::Mat pixels(2, 3, CV_8UC4, cv::Scalar(10, 20, 30, 40));

    const auto image = UIImage::imageWithPixels(pixels, 2);
    // Clearing the caller's Mat after the call must not change the image, so the pixels can't be
    // shared.
    pixels.setTo(cv::Scalar::all(0));

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels().at<cv::Vec4b>(1, 2), cv::Vec4b(10, 20, 30, 40));
    EXPECT_EQ(image->scale(), 2);
    // 3x2 pixels at scale 2 give 1.5x1 points, so the size can be fractional.
    EXPECT_EQ(image->size(), (Size{1.5, 1}));
}

TEST(UIImagePixels, RGBPixelsGainAnOpaqueAlpha) {
    const cv::Mat rgb(2, 2, CV_8UC3, cv::Scalar(200, 100, 50));

    const auto image = UIImage::imageWithPixels(rgb);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels().type(), CV_8UC4);
    EXPECT_EQ(image->pixels().at<cv::Vec4b>(0, 1), cv::Vec4b(200, 100, 50, 255));
}

TEST(UIImagePixels, EmptyOrOtherPixelTypesGiveNoImage) {
    EXPECT_EQ(UIImage::imageWithPixels(cv::Mat()), nullptr);
    // One-channel grey is refused here, even though decoded grey PNGs are accepted by
    // imageWithData.
    EXPECT_EQ(UIImage::imageWithPixels(cv::Mat(2, 2, CV_8UC1, cv::Scalar(1))), nullptr);
    EXPECT_EQ(UIImage::imageWithPixels(cv::Mat(2, 2, CV_16UC4, cv::Scalar::all(1))), nullptr);
    EXPECT_EQ(UIImage::imageWithPixels(cv::Mat(2, 2, CV_32FC3, cv::Scalar::all(1))), nullptr);
}

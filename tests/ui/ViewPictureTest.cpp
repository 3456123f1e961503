/*
 * Tests pictureOfView, which renders a view into an image as large as the view and at the main
 * screen's scale. Only the clip rect is painted, the rest stays transparent, and hidden subviews
 * are left out.
 */
#include "ui/ViewPicture.h"

#include <gtest/gtest.h>

#include "platform/ui/UIScreen.h"

namespace {

cv::Vec4b pixelAt(const platform::UIImage& image, double x, double y) {
    // Converts point coordinates to pixel indices with the image's scale; cv::Mat::at takes the
    // row (y) first.
    return image.pixels().at<cv::Vec4b>(static_cast<int>(y * image.scale()), static_cast<int>(x * image.scale()));
}

TEST(PictureOfView, PaintsOnlyInsideTheClipAndShowsNoHiddenView) {
    auto view = std::make_shared<platform::UIView>(platform::Rect(100, 200, 40, 30));
    view->setBackgroundColor(platform::UIColor::rgb(1, 0, 0));
    auto hidden = std::make_shared<platform::UIView>(platform::Rect(0, 0, 40, 30));
    hidden->setBackgroundColor(platform::UIColor::rgb(0, 0, 1));
    hidden->setHidden(true);
    view->addSubview(hidden);

    const platform::UIImagePtr picture = velorin::pictureOfView(*view, platform::Rect(0, 10, 40, 20));

    ASSERT_NE(picture, nullptr);
    // The picture is the whole view's 40 × 30, not the clip's size.
    EXPECT_EQ(picture->size(), platform::Size(40, 30));
    EXPECT_EQ(picture->scale(), platform::UIScreen::mainScreen().scale());
    // y = 5 lies above the clip, which begins at y = 10.
    EXPECT_EQ(pixelAt(*picture, 20, 5)[3], 0) << "the band above the clip stays transparent";
    // The hidden subview covers this point, yet the view's own colour shows.
    EXPECT_EQ(pixelAt(*picture, 20, 20), cv::Vec4b(255, 0, 0, 255));
    // (1, 29) checks a point near the clip's lower-left edge, which ends at y = 30.
    EXPECT_EQ(pixelAt(*picture, 1, 29), cv::Vec4b(255, 0, 0, 255));
}

}  // namespace

/*
 * Checks the content views: where an image view places its picture for each content mode, how it
 * sizes itself from a picture and when it shows the highlighted one, that pictures and labels let
 * touches pass until enabled, and when an activity indicator hides. The mode checks run as one
 * parameterised test, each case pairing a mode with the rectangle expected for the same 100 × 50
 * picture in a 200 × 200 view.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {
namespace {

using testing::imageOfSize;

// One content mode and the picture rectangle expected for it, in the view's own bounds; name
// labels the case in test names and failure output.
struct ContentModeCase {
    const char* name;
    UIViewContentMode mode;
    Rect expected;

    // GoogleTest finds this through argument-dependent lookup, so a failing case prints its name
    // instead of raw bytes.
    friend void PrintTo(const ContentModeCase& c, std::ostream* out) { *out << c.name; }
};

class ImageViewContentMode : public ::testing::TestWithParam<ContentModeCase> {};

// A 100 × 50 picture in a 200 × 200 view.
TEST_P(ImageViewContentMode, PlacesThePictureInTheBounds) {
    // The frame origin (30, 40) plays no part in the expected rectangles, which are in bounds
    // coordinates and start from (0, 0).
    auto view = std::make_shared<UIImageView>(Rect(30, 40, 200, 200));
    view->setImage(imageOfSize(100, 50));
    view->setContentMode(GetParam().mode);
    EXPECT_EQ(view->imageRectInBounds(), GetParam().expected);
}

// Aspect fit scales by the smaller ratio, min(200/100, 200/50) = 2, giving 200 × 100 centred at y
// = (200 − 100) / 2 = 50; aspect fill takes the larger, 4, giving 400 × 200 at x = (200 − 400) / 2
// = −100; the unscaled modes put the picture at 50 = (200 − 100) / 2 or 75 = (200 − 50) / 2 when
// centred, and at 100 or 150 against the right or bottom edge. The lambda turns each name into the
// test's suffix, so names must stay distinct and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageViewContentMode,
    ::testing::Values(ContentModeCase{"scaleToFill", UIViewContentMode::ScaleToFill, {0, 0, 200, 200}},
                      ContentModeCase{"aspectFit", UIViewContentMode::ScaleAspectFit, {0, 50, 200, 100}},
                      ContentModeCase{"aspectFill", UIViewContentMode::ScaleAspectFill, {-100, 0, 400, 200}},
                      ContentModeCase{"center", UIViewContentMode::Center, {50, 75, 100, 50}},
                      ContentModeCase{"top", UIViewContentMode::Top, {50, 0, 100, 50}},
                      ContentModeCase{"bottom", UIViewContentMode::Bottom, {50, 150, 100, 50}},
                      ContentModeCase{"left", UIViewContentMode::Left, {0, 75, 100, 50}},
                      ContentModeCase{"right", UIViewContentMode::Right, {100, 75, 100, 50}},
                      ContentModeCase{"topLeft", UIViewContentMode::TopLeft, {0, 0, 100, 50}},
                      ContentModeCase{"bottomRight", UIViewContentMode::BottomRight, {100, 150, 100, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageView, MadeWithAPictureTakesItsSizeInPoints) {
    // cv::Mat takes rows first, so this picture is 60 pixels wide and 100 high; at scale 2 that is
    // 30 × 50 points, which becomes the frame at the origin.
    const auto picture = UIImage::imageWithPixels(cv::Mat(100, 60, CV_8UC4, cv::Scalar(0, 0, 0, 255)), 2);
    auto view = std::make_shared<UIImageView>(picture);
    EXPECT_EQ(view->frame(), Rect(0, 0, 30, 50));
}

TEST(ImageView, ShowsTheHighlightedPictureOnlyWhileHighlightedAndWhenThereIsOne) {
    auto view = std::make_shared<UIImageView>(Rect(0, 0, 10, 10));
    const auto normal = imageOfSize(10, 10);
    const auto highlighted = imageOfSize(20, 20);
    view->setImage(normal);
    view->setHighlighted(true);
    // Highlighted but with no highlighted picture yet, the normal one stays on show.
    EXPECT_EQ(view->displayedImage(), normal);
    view->setHighlightedImage(highlighted);
    // Setting the highlighted picture while already highlighted changes what is shown at once,
    // without toggling the state again.
    EXPECT_EQ(view->displayedImage(), highlighted);
    view->setHighlighted(false);
    EXPECT_EQ(view->displayedImage(), normal);
}

TEST(ImageView, WithoutAPictureThereIsNoImageRect) {
    auto view = std::make_shared<UIImageView>(Rect(0, 0, 10, 10));
    view->setContentMode(UIViewContentMode::ScaleAspectFit);
    // With no picture there is nothing to place, so the mode yields the empty rectangle.
    EXPECT_EQ(view->imageRectInBounds(), Rect());
}

TEST(ContentViews, PicturesAndLabelsLetTouchesThroughUntilToldOtherwise) {
    auto parent = std::make_shared<UIView>(Rect(0, 0, 100, 100));
    auto picture = std::make_shared<UIImageView>(Rect(0, 0, 50, 50));
    auto label = std::make_shared<UILabel>(Rect(50, 50, 50, 50));
    parent->addSubview(picture);
    parent->addSubview(label);
    // Both subviews cover these points yet neither is returned: image views and labels start with
    // user interaction off, so the hit falls back to the parent.
    EXPECT_EQ(parent->hitTest({10, 10}, nullptr), parent);
    EXPECT_EQ(parent->hitTest({60, 60}, nullptr), parent);
    picture->setUserInteractionEnabled(true);
    // Only the picture is switched on, and that alone makes it a hit target.
    EXPECT_EQ(parent->hitTest({10, 10}, nullptr), picture);
}

TEST(ActivityIndicator, ShowsOnlyWhileAnimatingWhenItHidesWhenStopped) {
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    // The gray style gives the spinner a 20 × 20 size without any frame being passed, and a
    // spinner that has not started is hidden.
    EXPECT_EQ(spinner->frame().size, (Size{20, 20}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    spinner->setHidden(false);
    spinner->startAnimating();
    spinner->stopAnimating();
    // With hidesWhenStopped off, stopping leaves visibility as it was, so the spinner shown by
    // hand stays shown.
    EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
}  // namespace platform

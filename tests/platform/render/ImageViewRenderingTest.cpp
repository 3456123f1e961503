/*
 * Tests how UIImageView draws its image: placement for each content mode, clipping, pixel-exact
 * copying at the screen scale, orientation, highlighted images, rotation, averaging when an image
 * is shrunk, and blending of translucent pixels. Placement cases first check imageRectInBounds
 * against hand-computed rects, then check the drawn frame. The small Rect helpers build the
 * expected areas.
 */
#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "RenderTestSupport.h"
#include "platform/image/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;

// The default colour of solidImage, in RGBA.
const Rgba kBlue{0, 0, 255, 255};

// An image of one colour, with a scale that sets how many pixels make up one point.
UIImagePtr solidImage(int width, int height, double scale = 1, cv::Scalar rgba = {0, 0, 255, 255}) {
    return UIImage::imageWithPixels(cv::Mat(height, width, CV_8UC4, rgba), scale);
}

// Moves a rect by the given point, for example from the view's bounds into window coordinates.
Rect offset(const Rect& rect, Point by) { return {rect.minX() + by.x, rect.minY() + by.y, rect.size.width, rect.size.height}; }

// Shrinks a rect by the same amount on every side, so anti-aliased edges are left out of exact
// checks.
Rect inset(const Rect& rect, double by) {
    return {rect.minX() + by, rect.minY() + by, rect.size.width - 2 * by, rect.size.height - 2 * by};
}

// Overlap of two rects. Disjoint rects give a negative width or height, which the cases here do
// not produce.
Rect intersection(const Rect& a, const Rect& b) {
    const double left = std::max(a.minX(), b.minX()), top = std::max(a.minY(), b.minY());
    return {left, top, std::min(a.maxX(), b.maxX()) - left, std::min(a.maxY(), b.maxY()) - top};
}

// One content-mode case: the image's size in points and where it should land in the window.
struct ModeCase {
    const char* name;
    UIViewContentMode mode;
    Size image;
    // Where the image lands, in the window, for a 300 × 300 view at (20, 20).
    Rect expected;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ImageViewRendering : public testing::RenderTest {};

// Runs the placement test once for each ModeCase in the Modes instantiation.
class ImageContentModes : public testing::RenderTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ImageContentModes, PlaceTheImageAndLeaveTheRestToTheBackground) {
    const ModeCase& c = GetParam();
    auto view = std::make_shared<UIImageView>(Rect(20, 20, 300, 300));
    view->setContentMode(c.mode);
    view->setImage(solidImage(static_cast<int>(c.image.width), static_cast<int>(c.image.height)));
    window->addSubview(view);
    // Checks the layout result before drawing, so a wrong rect is reported as layout and not as
    // pixels.
    ASSERT_EQ(offset(view->imageRectInBounds(), {20, 20}), c.expected);

    const Frame drawn = draw();

    // Without clipping, aspect fill overflows past the window. Only the part on screen can be
    // painted, so the expected box is cut to the window bounds.
    const Rect onScreen = intersection(c.expected, window->bounds());
    EXPECT_EQ(drawn.paintedBox(kWhite), onScreen);
    // The 1-point inset leaves out edge pixels that may be anti-aliased.
    EXPECT_EQ(drawn.countDifferentIn(inset(onScreen, 1), kBlue), 0);
}

// Worked placements in a 300 × 300 view at (20, 20). Aspect fit of 200 × 100 scales by 1.5 to 300
// × 150 and centres it: y = 20 + 75 = 95. Centre of 100 × 50 gives (120, 145). Bottom right gives
// (220, 270). Aspect fill of 200 × 100 scales by 3 to 600 × 300 and centres it: x = 20 − 150 =
// −130.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageContentModes,
    ::testing::Values(
        ModeCase{"AspectFitWideLeavesBandsAboveAndBelow", UIViewContentMode::ScaleAspectFit, {200, 100}, {20, 95, 300, 150}},
        ModeCase{"AspectFitTallLeavesBandsLeftAndRight", UIViewContentMode::ScaleAspectFit, {100, 200}, {95, 20, 150, 300}},
        ModeCase{"ScaleToFillStretches", UIViewContentMode::ScaleToFill, {200, 100}, {20, 20, 300, 300}},
        ModeCase{"CenterKeepsTheSize", UIViewContentMode::Center, {100, 50}, {120, 145, 100, 50}},
        ModeCase{"TopLeftKeepsTheSize", UIViewContentMode::TopLeft, {100, 50}, {20, 20, 100, 50}},
        ModeCase{"BottomRightKeepsTheSize", UIViewContentMode::BottomRight, {100, 50}, {220, 270, 100, 50}},
        ModeCase{"AspectFillOverflowsAViewThatDoesNotClip", UIViewContentMode::ScaleAspectFill, {200, 100},
                 {-130, 20, 600, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// With clipsToBounds the 600 × 300 fill is cut to the view, so the painted box is exactly the
// frame and all of it is blue.
TEST_F(ImageViewRendering, AspectFillInAClippingViewCoversExactlyTheView) {
    auto view = std::make_shared<UIImageView>(Rect(20, 20, 300, 300));
    view->setContentMode(UIViewContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setImage(solidImage(200, 100));
    window->addSubview(view);

    const Frame drawn = draw();

    EXPECT_EQ(drawn.paintedBox(kWhite), Rect(20, 20, 300, 300));
    EXPECT_EQ(drawn.countDifferentIn(Rect(20, 20, 300, 300), kBlue), 0);
}

TEST_F(ImageViewRendering, ImageAtTheScreenScaleIsCopiedPixelForPixel) {
    cv::Mat pixels(100, 100, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Each pixel carries its own coordinates (x × 2, y × 2, which stay below 256), so any
            // shift or resampling changes the values read back.
            pixels.at<cv::Vec4b>(y, x) = cv::Vec4b(static_cast<uchar>(x * 2), static_cast<uchar>(y * 2), 77, 255);
        }
    }
    // At scale 2 the 100 × 100 pixels make a 50-point view. atPixel reads device pixels, which
    // must match the source one for one.
    window->addSubview(std::make_shared<UIImageView>(UIImage::imageWithPixels(pixels, 2)));

    const Frame drawn = draw();

    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{37, 63}, std::pair{99, 99}}) {
        EXPECT_EQ(drawn.atPixel(x, y), (Rgba{x * 2, y * 2, 77, 255})) << x << ", " << y;
    }
}

TEST_F(ImageViewRendering, OrientedImageIsDrawnUpright) {
    // Stored sideways: red on the top half; shown turned a quarter clockwise, red is on the right.
    cv::Mat pixels(100, 60, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    pixels(cv::Rect(0, 0, 60, 50)).setTo(cv::Scalar(255, 0, 0, 255));
    // Orientation Right turns the 60 × 100 stored pixels into an upright 100 × 60 image, as the
    // frame check shows.
    auto view = std::make_shared<UIImageView>(UIImage::imageWithPixels(pixels, 1, UIImageOrientation::Right));
    window->addSubview(view);
    ASSERT_EQ(view->frame(), Rect(0, 0, 100, 60));

    const Frame drawn = draw();

    // The red top half of the stored pixels shows on the right (x 75) and the blue half on the
    // left (x 25).
    EXPECT_EQ(drawn.at({75, 30}), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(drawn.at({25, 30}), kBlue);
}

TEST_F(ImageViewRendering, HighlightedImageViewShowsItsHighlightedImage) {
    auto view = std::make_shared<UIImageView>(Rect(0, 0, 50, 50));
    view->setImage(solidImage(10, 10));
    view->setHighlightedImage(solidImage(10, 10, 1, {0, 255, 0, 255}));
    window->addSubview(view);
    // Highlighting after adding to the window must switch the drawn image to the green one.
    view->setHighlighted(true);

    EXPECT_EQ(draw().at({25, 25}), (Rgba{0, 255, 0, 255}));
}

TEST_F(ImageViewRendering, ImageInARotatedViewTurnsWithIt) {
    auto view = std::make_shared<UIImageView>(Rect(100, 100, 200, 40));
    view->setImage(solidImage(200, 40));
    // A quarter turn about the centre makes the 200 × 40 frame 40 wide and 200 tall.
    view->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    window->addSubview(view);
    const Rect frame = view->frame();
    ASSERT_NEAR(frame.size.width, 40, 1e-9);

    const Frame drawn = draw();
    const Rect painted = drawn.paintedBox(kWhite);

    // The painted area must line up with the rotated frame's left and bottom edges within half a
    // point.
    EXPECT_NEAR(painted.minX(), frame.minX(), 0.5);
    EXPECT_NEAR(painted.maxY(), frame.maxY(), 0.5);
    EXPECT_EQ(drawn.countDifferentIn(inset(frame, 1), kBlue), 0);
}

TEST_F(ImageViewRendering, ShrunkImageIsAveragedOnceItsSizeHoldsForTwoFrames) {
    cv::Mat checkerboard(400, 400, CV_8UC4);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            // Neighbouring pixels alternate between 0 and 255, so drawing the image at a quarter
            // size without averaging would leave hard stripes.
            const uchar value = (x + y) % 2 == 0 ? 0 : 255;
            checkerboard.at<cv::Vec4b>(y, x) = cv::Vec4b(value, value, value, 255);
        }
    }
    const Rect frame(0, 0, 100, 100);
    auto view = std::make_shared<UIImageView>(frame);
    view->setImage(UIImage::imageWithPixels(checkerboard));
    window->addSubview(view);

    // The first frame draws the image at a new size. The renderer asks for another frame right
    // away, as untilChangeWhileNew shows.
    draw();
    const double untilChangeWhileNew = renderer.secondsUntilChange();
    const Frame settled = draw();

    // 0 means another frame is wanted at once. After the second frame nothing is left to change
    // with time.
    EXPECT_EQ(untilChangeWhileNew, 0);
    EXPECT_FALSE(renderer.lastFrameMovesWithTime());
    // Averaging 0 and 255 gives about 128, and every pixel in the view must be within 2 of it.
    EXPECT_EQ(settled.countIn(frame, [](const Rgba& p) { return std::abs(p.red - 128) > 2; }), 0);
}

TEST_F(ImageViewRendering, TranslucentImagePixelsBlendWithTheBackground) {
    auto view = std::make_shared<UIImageView>(Rect(0, 0, 50, 50));
    view->setImage(solidImage(10, 10, 1, {0, 0, 255, 128}));
    window->addSubview(view);

    // Blue at alpha 128 over white: red and green are 255 × (255 − 128) / 255 = 127, and blue
    // stays 255.
    EXPECT_TRUE(testing::near(draw().at({25, 25}), Rgba{127, 127, 255, 255}, 2));
}

}  // namespace
}  // namespace platform

/*
 * Checks that frames drawn by the renderer, which may skip what an opaque cover hides, match
 * frames drawn by walking the whole view tree. Each case builds a screen of photos, panels or
 * containers in a clear window, and addBarsAndText lays translucent views on top. The fixture's
 * draw() output is compared pixel for pixel with WholeTreeDrawing, which keeps its own caches.
 * coverFound runs frontmostOpaqueCover on a separate surface to confirm whether a cover is found.
 */
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "RenderTestSupport.h"
#include "platform/image/UIImage.h"
#include "platform/render/OpaqueCover.h"
#include "platform/render/ViewTreeDrawing.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {
namespace {

using testing::Frame;

// Device-pixel size of the compared frames and of the surface used by the cover search.
constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// A photo with detail everywhere, so that any pixel left from an earlier frame shows.
cv::Mat photoPixels() {
    // The photo is 540 wide and 960 tall, a different shape from the screen, so aspect fill must
    // crop it.
    cv::Mat pixels(960, 540, CV_8UC4);
    // Colour channels are random in 0–255. The upper bound is exclusive, so alpha comes out 255.
    cv::randu(pixels, cv::Scalar(0, 0, 0, 255), cv::Scalar(256, 256, 256, 256));
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), 2);
    // Alpha is set back to exactly 255 after the blur, so every pixel is fully opaque.
    pixels.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 255; });
    return pixels;
}

UIImagePtr opaquePhoto() { return UIImage::imageWithPixels(photoPixels()); }

// A 40 × 40 block at the top left gets alpha 128, so the image is not fully opaque.
UIImagePtr photoWithATranslucentCorner() {
    cv::Mat pixels = photoPixels();
    pixels(cv::Rect(0, 0, 40, 40)).forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 128; });
    return UIImage::imageWithPixels(pixels);
}

// Aspect fill with clipping makes the photo paint its whole frame and nothing beyond it.
std::shared_ptr<UIImageView> photoView(const Rect& frame, const UIImagePtr& photo) {
    auto view = std::make_shared<UIImageView>(frame);
    view->setContentMode(UIViewContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setImage(photo);
    return view;
}

// Translucent bars and text over whatever the case puts beneath them.
void addBarsAndText(UIWindow& window) {
    // A 60% black bar from y 557 to 667, drawn over every case.
    auto toolbar = std::make_shared<UIView>(Rect(0, 557, 375, 110));
    toolbar->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    window.addSubview(toolbar);
    auto score = std::make_shared<UILabel>(Rect(20, 80, 200, 40));
    score->setText("Match 86");
    score->setTextColor(UIColor::white());
    window.addSubview(score);
}

// A white screen whose pictures may hide parts of its background, which need not be filled then.
std::shared_ptr<UIView> whiteScreen(UIWindow& window, const Rect& frame,
                                    const std::vector<std::shared_ptr<UIView>>& pictures) {
    auto screen = std::make_shared<UIView>(frame);
    screen->setBackgroundColor(UIColor::white());
    for (const auto& picture : pictures) {
        screen->addSubview(picture);
    }
    window.addSubview(screen);
    return screen;
}

// One screen layout, built into the window by build.
struct CoverCase {
    const char* name;
    std::function<void(UIWindow&)> build;
    // Whether a view is known to paint the whole frame, so that what lies beneath is left out.
    bool covered;
};

void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name; }

// The frame drawn the general way, with caches of its own: cleared, then every view of the tree.
class WholeTreeDrawing {
public:
    // Fills the surface with black, scales from points to device pixels, keeps that matrix as
    // deviceFromScreen, then draws every view. Each cache's endFrame runs after drawing, as a
    // frame ends, so this reference keeps its caches across frames just as the renderer does.
    cv::Mat draw(UIWindow& window) {
        RenderSurface surface(kWidth, kHeight);
        cairo_t* cairo = cairo_create(surface.cairoSurface());
        cairo_set_source_rgb(cairo, 0, 0, 0);
        cairo_paint(cairo);
        cairo_scale(cairo, Frame::kScale, Frame::kScale);
        DrawContext context{cairo, Frame::kScale, now(), images_, text_, regions_};
        cairo_get_matrix(cairo, &context.deviceFromScreen);
        drawViewTree(window, context);
        cairo_destroy(cairo);
        cairo_surface_flush(surface.cairoSurface());
        images_.endFrame();
        regions_.endFrame();
        text_.endFrame();
        return surface.toRGBA();
    }

private:
    ImageSurfaceCache images_;
    DeviceRegionCache regions_;
    TextPainter text_;
};

// Runs the cover test once for each CoverCase in the Screens instantiation.
class OpaqueCoverRendering : public testing::RenderTest, public ::testing::WithParamInterface<CoverCase> {
protected:
    // Runs the cover search with new caches on a throwaway ARGB32 surface, so it shares no state
    // with the renderer being tested. The returned view belongs to the window and is only compared
    // with null.
    const UIView* coverFound() {
        ImageSurfaceCache images;
        DeviceRegionCache regions;
        TextPainter text;
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cairo = cairo_create(target);
        cairo_scale(cairo, Frame::kScale, Frame::kScale);
        DrawContext context{cairo, Frame::kScale, now(), images, text, regions};
        const UIView* cover = frontmostOpaqueCover(*window, context, kWidth, kHeight);
        cairo_destroy(cairo);
        cairo_surface_destroy(target);
        return cover;
    }
};

// Both of the renderer's surfaces first hold a bright frame of another screen, so that a pixel the
// new frames leave undrawn would show. The window itself is clear, so that only the case's views
// may cover the frame.
TEST_P(OpaqueCoverRendering, FramesAreThoseOfTheWholeTreeOverEarlierFrames) {
    window->setBackgroundColor(UIColor::rgba(1, 0, 1, 1));
    draw();
    draw();
    // Cleared after the two bright frames, so the window itself cannot act as a cover unless a
    // case sets it.
    window->setBackgroundColor(UIColor::clear());
    GetParam().build(*window);
    addBarsAndText(*window);
    WholeTreeDrawing whole;

    // Checks whether a cover is found before any of the compared frames is drawn.
    EXPECT_EQ(coverFound() != nullptr, GetParam().covered);
    // Three frames fill both of the renderer's surfaces after the change and reuse one of them,
    // while the reference redraws the whole tree each time.
    for (int frame = 1; frame <= 3; ++frame) {
        const cv::Mat drawn = draw().pixels();
        const cv::Mat expected = whole.draw(*window);
        // An infinity norm of 0 demands identical bytes everywhere.
        EXPECT_EQ(cv::norm(drawn, expected, cv::NORM_INF), 0) << "frame " << frame;
    }
}

// Covered cases include an opaque window, full-window photos, a panel reaching past every edge,
// opaque containers and white screens, whatever their photos do. Cases that are not covered
// include a screen offset by a quarter point, translucent pixels, alpha below 1, rounded corners,
// a photo a quarter point short of 375, a fitted photo with bands, a clipping container inset by
// 10, and a slight rotation.
INSTANTIATE_TEST_SUITE_P(
    Screens, OpaqueCoverRendering,
    ::testing::Values(
        CoverCase{"OpaqueWindow", [](UIWindow& window) { window.setBackgroundColor(UIColor::darkGray()); }, true},
        CoverCase{"OpaquePhotoFillingTheWindow",
                  [](UIWindow& window) { window.addSubview(photoView(window.bounds(), opaquePhoto())); }, true},
        CoverCase{"OpaquePanelOverAPhoto",
                  [](UIWindow& window) {
                      window.addSubview(photoView(window.bounds(), opaquePhoto()));
                      // The panel reaches 10 points past every edge of the window, so it covers
                      // the photo behind it.
                      auto panel = std::make_shared<UIView>(Rect(-10, -10, 400, 700));
                      panel->setBackgroundColor(UIColor::rgba(0.2, 0.4, 0.6, 1));
                      window.addSubview(panel);
                  },
                  true},
        CoverCase{"PhotoInsideFullScreenContainers",
                  [](UIWindow& window) {
                      // Neither container is the photo, but the outer one's opaque white
                      // background already fills the window.
                      auto outer = std::make_shared<UIView>(window.bounds());
                      outer->setBackgroundColor(UIColor::white());
                      auto inner = std::make_shared<UIView>(outer->bounds());
                      inner->setClipsToBounds(true);
                      inner->addSubview(photoView(inner->bounds(), opaquePhoto()));
                      outer->addSubview(inner);
                      window.addSubview(outer);
                  },
                  true},
        CoverCase{"PhotosTilingAWhiteScreen",
                  [](UIWindow& window) {
                      // The two photos meet at y 547 and together run from the top to y 667.
                      whiteScreen(window, window.bounds(),
                                  {photoView(Rect(0, 0, 375, 547), opaquePhoto()),
                                   photoView(Rect(0, 547, 375, 120), opaquePhoto())});
                  },
                  true},
        CoverCase{"PhotoOverPartOfAWhiteScreen",
                  [](UIWindow& window) {
                      whiteScreen(window, window.bounds(), {photoView(Rect(20, 100, 300, 200), opaquePhoto())});
                  },
                  true},
        CoverCase{"PhotoBetweenPixelsOnAWhiteScreen",
                  [](UIWindow& window) {
                      whiteScreen(window, window.bounds(), {photoView(Rect(20.3, 100.2, 300, 200.5), opaquePhoto())});
                  },
                  true},
        CoverCase{"PhotosOnAWhiteScreenNotCoveringIt",
                  [](UIWindow& window) {
                      // None of these photos covers its own frame: one is fitted, one is rounded,
                      // one is half transparent and one has translucent pixels. The opaque white
                      // screen behind them still covers the window.
                      auto fitted = photoView(Rect(0, 300, 375, 367), opaquePhoto());
                      fitted->setContentMode(UIViewContentMode::ScaleAspectFit);
                      auto rounded = photoView(Rect(0, 0, 375, 150), opaquePhoto());
                      rounded->setCornerRadius(30);
                      auto faded = photoView(Rect(0, 150, 375, 150), opaquePhoto());
                      faded->setAlpha(0.5);
                      auto seeThrough = photoView(Rect(0, 0, 100, 100), photoWithATranslucentCorner());
                      whiteScreen(window, window.bounds(), {fitted, rounded, faded, seeThrough});
                  },
                  true},
        CoverCase{"PhotoOnAWhiteScreenBetweenPixels",
                  [](UIWindow& window) {
                      // The screen starts a quarter point in from the left edge, so it does not
                      // cover the frame and no cover is expected.
                      whiteScreen(window, Rect(0.25, 0, 375, 667), {photoView(Rect(0, 0, 375, 547), opaquePhoto())});
                  },
                  false},
        CoverCase{"PhotoWithTranslucentPixels",
                  [](UIWindow& window) { window.addSubview(photoView(window.bounds(), photoWithATranslucentCorner())); },
                  false},
        CoverCase{"TranslucentPhotoView",
                  [](UIWindow& window) {
                      auto photo = photoView(window.bounds(), opaquePhoto());
                      photo->setAlpha(0.7);
                      window.addSubview(photo);
                  },
                  false},
        CoverCase{"PhotoWithRoundedCorners",
                  [](UIWindow& window) {
                      auto photo = photoView(window.bounds(), opaquePhoto());
                      photo->setCornerRadius(30);
                      window.addSubview(photo);
                  },
                  false},
        CoverCase{"PhotoHalfAPixelShortOfTheRightEdge",
                  [](UIWindow& window) { window.addSubview(photoView(Rect(0, 0, 374.75, 667), opaquePhoto())); },
                  false},
        CoverCase{"PhotoFittedWithBandsAboveAndBelow",
                  [](UIWindow& window) {
                      auto photo = photoView(window.bounds(), opaquePhoto());
                      photo->setContentMode(UIViewContentMode::ScaleAspectFit);
                      window.addSubview(photo);
                  },
                  false},
        CoverCase{"PhotoInAClippingContainerSmallerThanTheWindow",
                  [](UIWindow& window) {
                      // The container clips to 355 × 647 inset by 10, so the photo inside shows
                      // only there and the window's edges stay uncovered.
                      auto container = std::make_shared<UIView>(Rect(10, 10, 355, 647));
                      container->setClipsToBounds(true);
                      container->addSubview(photoView(Rect(-10, -10, 375, 667), opaquePhoto()));
                      window.addSubview(container);
                  },
                  false},
        CoverCase{"PhotoTurnedSlightly",
                  [](UIWindow& window) {
                      // Turned by π/90 and scaled up by 1.2, the photo is still not reported as a
                      // cover.
                      auto photo = photoView(window.bounds(), opaquePhoto());
                      photo->setTransform(AffineTransform::makeRotation(std::numbers::pi / 90)
                                              .concat(AffineTransform::makeScale(1.2, 1.2)));
                      window.addSubview(photo);
                  },
                  false}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform

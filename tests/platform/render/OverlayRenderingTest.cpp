/*
 * Checks how overlay views draw over the screen beneath them: a blurred snapshot backdrop, a
 * progress HUD and an alert. showPopupOverHalves builds a host that is half black and half white.
 * It covers the host with a BlurredSnapshotView whose source is that same host, then puts a red
 * popup above the backdrop. Each test draws at scale 2 through RenderTest::draw and samples pixels
 * by their position in points.
 */
#include "RenderTestSupport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/BlurredSnapshotView.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIAlertView.h"

namespace platform {
namespace {

using testing::Frame;
using testing::Rgba;
using testing::near;

// The popup's rgb(1, 0, 0) fill must read back exactly as this value, since the check at 63 uses
// zero tolerance.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};

class OverlayRendering : public testing::RenderTest {
protected:
    // A screen whose left half is black and right half white, with a red popup in the middle over a
    // backdrop of the given blur radius.
    std::shared_ptr<BlurredSnapshotView> showPopupOverHalves(double blurRadius) {
        // Kept in a member so tests can reach its subviews later; the left half is subview 0,
        // which the test at 86 relies on.
        host = std::make_shared<UIView>(Rect(0, 0, 375, 667));
        host->setBackgroundColor(UIColor::white());
        // 187.5 points is 375 device pixels at scale 2, so the black and white edge falls exactly
        // on a pixel boundary.
        auto left = std::make_shared<UIView>(Rect(0, 0, 187.5, 667));
        left->setBackgroundColor(UIColor::black());
        host->addSubview(left);
        window->addSubview(host);
        auto backdrop = std::make_shared<BlurredSnapshotView>(Rect(0, 0, 375, 667));
        // The backdrop's source is the host that contains it, and the popup is added after it, so
        // the popup lies above the backdrop.
        backdrop->setSource(host);
        backdrop->setBlurRadius(blurRadius);
        host->addSubview(backdrop);
        auto popup = std::make_shared<UIView>(kPopup);
        popup->setBackgroundColor(UIColor::rgb(1, 0, 0));
        host->addSubview(popup);
        return backdrop;
    }

    // 175 × 67 points is 350 × 134 device pixels at scale 2.
    static inline const Rect kPopup{100, 300, 175, 67};
    std::shared_ptr<UIView> host;
};

TEST_F(OverlayRendering, BackdropShowsTheScreenBehindItBlurred) {
    showPopupOverHalves(12);

    const Frame drawn = draw();

    EXPECT_TRUE(near(drawn.at({20, 100}), kBlack, 2));
    EXPECT_TRUE(near(drawn.at({355, 100}), kWhite, 2));
    // Point 187.5 maps to pixel 375, the first white pixel; without blur its red would be 255, so
    // a value between 60 and 195 shows the halves are mixed.
    const Rgba edge = drawn.at({187.5, 100});
    EXPECT_GT(edge.red, 60);
    EXPECT_LT(edge.red, 195);
    // Pixels 4.5 points on either side must be neither pure black nor pure white, so the blur
    // reaches at least that far.
    EXPECT_GT(drawn.at({183, 100}).red, 10);
    EXPECT_LT(drawn.at({192, 100}).red, 245);
}

TEST_F(OverlayRendering, BackdropLeavesOutWhatLiesAboveIt) {
    showPopupOverHalves(12);

    const Frame drawn = draw();

    // Zero tolerance means no blurred backdrop shows through the popup.
    EXPECT_EQ(drawn.countDifferentIn(kPopup, kRed, 0), 0);
    // Every reddish pixel on screen must belong to the popup, 175 × 67 × 4 = 46900 pixels, so the
    // popup's red never gets into the blurred picture.
    EXPECT_EQ(drawn.countIn(Rect(0, 0, 375, 667), [](const Rgba& p) { return p.red > p.green + 20; }),
              static_cast<int>(kPopup.size.width * kPopup.size.height * 4));
}

TEST_F(OverlayRendering, BackdropTintsThePictureWithItsBackgroundColour) {
    showPopupOverHalves(12)->setBackgroundColor(UIColor::rgba(0, 0, 1, 0.5));

    // Blue at alpha 0.5 over white gives 255 × 0.5 ≈ 128 for red and green, with blue left at 255.
    EXPECT_TRUE(near(draw().at({355, 100}), Rgba{128, 128, 255, 255}, 2));
}

TEST_F(OverlayRendering, BackdropWithoutBlurShowsOnlyItsBackgroundColour) {
    showPopupOverHalves(0)->setBackgroundColor(UIColor::rgb(0, 1, 0));

    const Frame drawn = draw();

    // With radius 0 both halves come out exactly green, so no trace of the screen beneath is left.
    EXPECT_EQ(drawn.at({20, 100}), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(drawn.at({355, 100}), (Rgba{0, 255, 0, 255}));
}

TEST_F(OverlayRendering, BackdropFollowsChangesBeneathIt) {
    showPopupOverHalves(12);
    // The first frame is drawn before the change, so the next frame must not show a picture of the
    // old screen.
    draw();
    host->subviews().front()->setBackgroundColor(UIColor::rgb(0, 0, 1));

    EXPECT_TRUE(near(draw().at({20, 100}), Rgba{0, 0, 255, 255}, 2));
}

TEST_F(OverlayRendering, APhotoBeneathABackdropSettlesAtBothItsSizesAndTheFrameHoldsStill) {
    showPopupOverHalves(12);
    // The matrix is 1440 rows by 1080 columns, so aspect fill in a 375 × 500 frame scales it and
    // crops it.
    cv::Mat photo(1440, 1080, CV_8UC4, cv::Scalar(30, 90, 200, 255));
    auto picture = std::make_shared<UIImageView>(Rect(0, 0, 375, 500));
    picture->setImage(UIImage::imageWithPixels(photo));
    picture->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Index 1 puts the photo above the black half and below the backdrop, so the blur picks it up.
    host->insertSubviewAtIndex(picture, 1);

    // After three frames the photo's sizes on screen and in the blur have settled, so the last
    // frame must no longer change with time.
    draw();
    draw();
    draw();

    EXPECT_FALSE(renderer.lastFrameMovesWithTime()) << "the photo drawn on screen and, small, in the blur";
}

TEST_F(OverlayRendering, ProgressOverlayShowsADarkBoxWithASpinningWheelAndItsText) {
    auto overlay = ProgressOverlay::showHUDAddedTo(window, false);
    overlay->setLabelText("Loading");

    const Frame drawn = draw();

    const Point centre{375.0 / 2, 667.0 / 2};
    // A point 40 points left of centre must be dark, which shows the HUD's box.
    EXPECT_LT(drawn.at({centre.x - 40, centre.y}).red, 128);
    // More than 30 bright pixels near the centre show the wheel and label on the dark box.
    EXPECT_GT(drawn.countIn(Rect(centre.x - 50, centre.y - 50, 100, 100), [](const Rgba& p) { return p.red > 200; }), 30);
    EXPECT_TRUE(renderer.lastFrameMovesWithTime());
    // The corner stays pure white, so the HUD does not dim the window.
    EXPECT_EQ(drawn.at({10, 10}), kWhite);
}

TEST_F(OverlayRendering, AlertDimsTheWindowAndShowsItsBox) {
    // An empty weak_ptr is passed, so the alert has no delegate.
    auto alert = std::make_shared<UIAlertView>("Title", "Message", std::weak_ptr<UIAlertViewDelegate>(), "OK");
    alert->show();
    const auto shown = visibleAlert(*window);
    // The ASSERT stops the test before buttonFrames is read on an empty optional.
    ASSERT_TRUE(shown.has_value());

    const Frame drawn = draw();

    // A red value below 250 in the corner shows the window is dimmed behind the alert.
    EXPECT_LT(drawn.at({5, 5}).red, 250);
    // More than 30 pixels in the first button differ by over 60 from the pixel 2 points inside its
    // corner, which shows the button's title is drawn.
    EXPECT_GT(drawn.countDifferentIn(shown->buttonFrames.at(0), drawn.at({shown->buttonFrames.at(0).minX() + 2,
                                                                          shown->buttonFrames.at(0).minY() + 2}),
                                     60),
              30);
}

}  // namespace
}  // namespace platform

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "FaceImages.h"
#include "SessionScreenTest.h"
#include "makeover/SaveViewController.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/storage/FileSystem.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/UIImageView.h"
#include "support/TempDir.h"

namespace makeoverscreens {
namespace {

using platform::Point;
using platform::Rect;
using platform::testing::Frame;
using platform::testing::Rgba;

Rect frameInWindow(const platform::UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

// Drawn at scale 2 once everything due has run; the picture is written to VELORIN_SCREENSHOT_DIR
// when that is set, so that a person can look at it.
class SaveAndAdviceScreenshots : public SessionScreenTest {
protected:
    void SetUp() override {
        SessionScreenTest::SetUp();
        // As the result screen keeps it.
        application().setStatusBarHidden(true);
        delegate->setMakeUpImage(faceimages::imageOf(faceimages::astronautRGBA()));
        delegate->setAdjustKeyDic(platform::makeSharedMap({{"templateID", "B004"}}));
        // What the result screen shows beneath: the result across the screen.
        auto result = std::make_shared<platform::UIImageView>(delegate->makeUpImage());
        result->setFrame(host->view()->bounds());
        result->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        host->view()->addSubview(result);
    }

    Frame drawAndKeep(const std::string& name) {
        platform::Renderer renderer;
        const platform::RenderSurface& surface = renderer.render(*window, Frame::kScale);
        const std::optional<platform::Bytes> png = surface.toPNG();
        EXPECT_TRUE(png.has_value());
        const char* folder = std::getenv("VELORIN_SCREENSHOT_DIR");
        const std::string out = folder != nullptr && *folder != '\0' ? folder : output_.path();
        EXPECT_TRUE(platform::createDirectories(out));
        EXPECT_TRUE(platform::writeFileAtomically(out + "/" + name + ".png", png.value_or(platform::Bytes{})));
        return Frame(surface.toRGBA());
    }

    void TearDown() override {
        application().setStatusBarHidden(false);
        SessionScreenTest::TearDown();
    }

private:
    testsupport::TempDir output_;
};

bool isOrangeFur(const Rgba& pixel) {
    return std::abs(pixel.red - 244) < 14 && std::abs(pixel.green - 166) < 14 && std::abs(pixel.blue - 92) < 14;
}

TEST_F(SaveAndAdviceScreenshots, SavePopupWithTheStickerMovedAndTurned) {
    platform::PopupPresenter presenter(host);
    presenter.setUsesBlurredBackground(true);
    auto popup = std::make_shared<velorin::SaveViewController>();
    presenter.presentPopup(popup, true);
    settle();
    const Rect loaded = frameInWindow(*popup->catBtn());
    const Point from = centreInWindow(*popup->catBtn());
    window->pan(from, Point(from.x + 120, from.y - 150));
    window->rotate(centreInWindow(*popup->imageView()), 90, 0, -0.35);
    settle();

    const Frame drawn = drawAndKeep("save-popup-sticker-moved-and-turned");

    const Rect moved = frameInWindow(*popup->catBtn());
    EXPECT_EQ(drawn.countIn(loaded, isOrangeFur), 0) << "nothing of the sticker stays where it loaded";
    EXPECT_GT(drawn.countIn(moved, isOrangeFur), 1500) << "the sticker is drawn where it went";
    const Rect speech = frameInWindow(*popup->catTalkText());
    EXPECT_GT(drawn.countDifferentIn(speech, Rgba{253, 241, 243, 255}, 60), 200) << "the speech text shows";
}

}  // namespace
}  // namespace makeoverscreens

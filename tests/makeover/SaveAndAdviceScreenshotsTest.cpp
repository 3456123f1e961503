#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "ResultScreenHarness.h"
#include "makeover/AdviseViewController.h"
#include "makeover/CatViewController.h"
#include "makeover/SaveViewController.h"
#include "platform/image/PhotoAlbum.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/UIImageView.h"
#include "support/TempDir.h"

namespace uploadscreen {
namespace {

using platform::Point;
using platform::Rect;
using platform::testing::drawAndKeepScreenshot;
using platform::testing::Frame;
using platform::testing::Rgba;

Rect frameInWindow(const platform::UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

bool isOrangeFur(const Rgba& pixel) {
    return std::abs(pixel.red - 244) < 14 && std::abs(pixel.green - 166) < 14 && std::abs(pixel.blue - 92) < 14;
}

// The pixels of a label's text area that differ from the colour just beside its text.
int paintedInLabel(const Frame& drawn, const platform::UILabel& label) {
    const Rect frame = frameInWindow(label);
    const Rgba background = drawn.at({frame.maxX() - 2, frame.minY() + 1});
    return drawn.countDifferentIn(frame, background, 60);
}

// How far the picture drawn in an aspect-fill image view is from its image, on average per channel,
// over the middle of the view.
double distanceFromItsFilledImage(const Frame& drawn, const platform::UIImageView& view) {
    const platform::UIImage& image = *view.image();
    const Rect frame = frameInWindow(view);
    const double fill = std::max(frame.size.width / image.size().width, frame.size.height / image.size().height);
    cv::Mat scaled;
    cv::resize(image.drawnUpright()->pixels(), scaled, cv::Size(), fill * Frame::kScale / image.scale(),
               fill * Frame::kScale / image.scale(), cv::INTER_AREA);
    const cv::Size middle(static_cast<int>(frame.size.width * Frame::kScale / 2),
                          static_cast<int>(frame.size.height * Frame::kScale / 2));
    const cv::Rect inScaled((scaled.cols - middle.width) / 2, (scaled.rows - middle.height) / 2, middle.width,
                            middle.height);
    const cv::Rect inDrawn(static_cast<int>(frame.midX() * Frame::kScale) - middle.width / 2,
                           static_cast<int>(frame.midY() * Frame::kScale) - middle.height / 2, middle.width,
                           middle.height);
    cv::Mat difference;
    cv::absdiff(drawn.pixels()(inDrawn), scaled(inScaled), difference);
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

// A woman's makeover of the astronaut on the reference server, then what she does with the result
// she likes, drawn at scale 2 at each step. The pictures go to VELORIN_SCREENSHOT_DIR when that is
// set, so that a person can look at them.
class SaveAndAdviceScreenshots : public ReferenceResultScreen {
protected:
    void SetUp() override {
        ReferenceResultScreen::SetUp();
        platform::PicturesFolder::setPath(pictures_.path());
    }
    void TearDown() override {
        platform::PhotoAlbum::shared().waitUntilWritten();
        platform::PicturesFolder::setPath("");
        ReferenceResultScreen::TearDown();
    }

    Frame drawAndKeep(const std::string& name) { return drawAndKeepScreenshot(*window, output_.path(), name); }

private:
    testsupport::TempDir pictures_;
    testsupport::TempDir output_;
};

TEST_F(SaveAndAdviceScreenshots, PopupRatingPromptAdviceAndCourse) {
    ASSERT_NE(openResultScreen(), nullptr);
    waitForTheScreen();

    // The popup, its sticker moved up and to the right and turned.
    touch(*result->SaveAndShare());
    finishAnimations();
    const auto popup = std::dynamic_pointer_cast<velorin::SaveViewController>(result->popupPresenter().shownPopup());
    ASSERT_NE(popup, nullptr);
    const Rect loaded = frameInWindow(*popup->catBtn());
    window->pan({loaded.midX(), loaded.midY()}, {loaded.midX() + 130, loaded.midY() - 170});
    const Rect photo = frameInWindow(*popup->imageView());
    window->rotate({photo.midX(), photo.midY()}, 90, 0, -0.35);
    finishAnimations();
    Frame drawn = drawAndKeep("headless-save-popup-sticker-moved-and-turned");
    const Rect moved = frameInWindow(*popup->catBtn());
    EXPECT_EQ(drawn.countIn(loaded, isOrangeFur), 0) << "nothing of the sticker stays where it loaded";
    EXPECT_GT(drawn.countIn(moved, isOrangeFur), 1500) << "the sticker is drawn where it went";
    EXPECT_GT(paintedInLabel(drawn, *popup->catTalkText()), 200) << "the speech text";
    EXPECT_LT(std::abs(std::atan2(popup->catBtn()->transform().b, popup->catBtn()->transform().a) + 0.35), 1e-6);

    // The rating prompt, 3 s after the popup closed.
    window->tap({20, 100});
    platform::RunLoop::main().advance(platform::PopupPresenter::kTransitionDuration + 3.05);
    drawn = drawAndKeep("headless-rating-prompt");
    const auto prompt = alert();
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(prompt->title, "(⊙＿⊙)");
    for (const Rect& button : prompt->buttonFrames) {
        EXPECT_GT(drawn.countDifferentIn(button, drawn.at({button.minX() + 3, button.minY() + 3}), 60), 60);
    }
    window->tap(prompt->buttonCentre(2));
    finishAnimations();

    // The advice tab, with the reference server's advice for this face.
    touch(*result->adviseBtn());
    finishAnimations();
    const auto advice = std::dynamic_pointer_cast<velorin::AdviseViewController>(
        result->navigationController()->topViewController());
    ASSERT_NE(advice, nullptr);
    ASSERT_TRUE(waitFor([&] { return !advice->exchangesRunning(); }));
    finishAnimations();
    drawn = drawAndKeep("headless-advice-tab");
    ASSERT_NE(advice->topPic()->image(), nullptr);
    EXPECT_LT(distanceFromItsFilledImage(drawn, *advice->topPic()), 12);
    for (const auto& text : {advice->faceTypeText(), advice->faceFeatureText(), advice->differenceText(),
                             advice->browHeightText(), advice->browThicknessText()}) {
        EXPECT_FALSE(text->text().empty());
        EXPECT_GT(paintedInLabel(drawn, *text), 300) << text->text();
    }

    // The course tab: the first course picture over the first page.
    touch(*advice->courseBtn());
    finishAnimations();
    ASSERT_TRUE(waitFor([&] { return advice->readyBheadFlag() && advice->readyBtailFlag(); }));
    finishAnimations();
    drawn = drawAndKeep("headless-advice-course-tab");
    ASSERT_NE(advice->browLineImg()->image(), nullptr);
    EXPECT_LT(distanceFromItsFilledImage(drawn, *advice->browLineImg()), 12);

    // Two pages on: the second course picture.
    const Point pager{187.5, frameInWindow(*advice->PScrollView()).midY()};
    for (int page = 0; page < 2; ++page) {
        window->pan(pager, {pager.x - 200, pager.y});
        finishAnimations();
    }
    drawn = drawAndKeep("headless-advice-course-page");
    EXPECT_EQ(advice->PScrollView()->currentPage(), 2);
    EXPECT_EQ(advice->browLineImg()->image(), session->allBrowLineImg()->at("btailPic"));
    EXPECT_LT(distanceFromItsFilledImage(drawn, *advice->browLineImg()), 12);
    const auto page = std::dynamic_pointer_cast<platform::UIImageView>(advice->PScrollView()->viewForPage(2)->subviews().at(0));
    EXPECT_LT(distanceFromItsFilledImage(drawn, *page), 12);
}

// Nothing in the app shows the advisor, so the test puts it over the result screen, as a screen
// that wanted it would, and draws it halfway through typing the advice.
TEST_F(SaveAndAdviceScreenshots, AdvisorOverlayMidTyping) {
    ASSERT_NE(openResultScreen(), nullptr);
    waitForTheScreen();
    const auto overlay = std::make_shared<velorin::CatViewController>();
    result->view()->addSubview(overlay->view());

    constexpr int kTyped = 8;
    platform::RunLoop::main().advance(velorin::CatViewController::kTextDelay +
                                      velorin::CatViewController::kTypingInterval * (kTyped + 0.5));
    const Frame drawn = drawAndKeep("headless-advisor-overlay-typing");

    const auto text = overlay->catText();
    ASSERT_NE(text, nullptr);
    const std::string advice = text->text();
    ASSERT_GT(advice.size(), 3u * kTyped) << "the reference server's advice is longer than what is typed";
    EXPECT_EQ(text->revealedText(), advice.substr(0, 3 * kTyped));
    EXPECT_GT(drawn.countIn(frameInWindow(*overlay->catView()), isOrangeFur), 800) << "the cat";
    const auto isTypedBlue = [](const Rgba& pixel) { return pixel.blue > 180 && pixel.red < 90 && pixel.green < 90; };
    const Rect textFrame = frameInWindow(*text);
    EXPECT_GT(drawn.countIn(textFrame, isTypedBlue), 400) << "the characters typed so far";
    const Rect rightHalf(textFrame.midX() + 40, textFrame.minY(), textFrame.size.width / 2 - 40, textFrame.size.height);
    EXPECT_LT(drawn.countIn(rightHalf, isTypedBlue), 40) << "nothing of the characters still to come";
}

}  // namespace
}  // namespace uploadscreen

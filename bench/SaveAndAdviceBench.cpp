// What a user does with a result they like, at 750 x 1334 pixels (375 x 667 points at scale 2) with a
// 1080 x 1440 result:
// - the save button to the popup drawn over the blurred result screen, with the photo as taken and
//   the result written to the photo album (the writes run on the album's queue), beside the same
//   save waited for until both pictures are in the album;
// - a frame of the popup while a finger drags the sticker, beside a frame with nothing changed;
// - the advice screen pushed with the makeover answer and the course pictures in the session, to
//   its first frame, beside a frame of the result screen beneath it with nothing changed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "ResultScene.h"
#include "SideBySide.h"
#include "makeover/AdviseViewController.h"
#include "makeover/SaveViewController.h"
#include "platform/image/PhotoAlbum.h"
#include "platform/render/Renderer.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/ui/PopupPresenter.h"

namespace {

constexpr double kScale = 2;
// Past the end of the popup's fade, so that nothing is in flight when a frame is drawn.
constexpr double kSettled = 2 * platform::PopupPresenter::kTransitionDuration;

// The result screen of a woman's makeover with the photo-as-taken switch on, a photo album in a
// folder of its own, and the rating already given, so that closing the popup starts no timer.
class SaveScene {
public:
    SaveScene() : screen(openWithTwoCachedResults(scene)) {
        platform::PicturesFolder::setPath(pictures_.path());
        scene.session->setSetup_main_section0(platform::makeSharedList({false, true}));
        platform::UserDefaults::standard().setString("evaluateFlag", "EVALUATE");
        renderer.render(*scene.window, kScale);
    }
    ~SaveScene() {
        platform::PhotoAlbum::shared().waitUntilWritten();
        platform::PicturesFolder::setPath("");
    }

    // The save button, then the frame once the popup has faded in.
    void saveAndDraw() {
        scene.tap(*screen->SaveAndShare());
        platform::RunLoop::main().advance(kSettled);
        benchmark::DoNotOptimize(renderer.render(*scene.window, kScale).cairoSurface());
    }

    // As a tap beside it closes it.
    void closePopup() {
        screen->dismissPopup();
        platform::RunLoop::main().advance(kSettled);
    }

    Scene scene{"http://127.0.0.1:9"};
    std::shared_ptr<velorin::ResultViewController> screen;
    platform::Renderer renderer;

private:
    testsupport::TempDir pictures_;
};

void saveToPopupDrawn(benchmark::State& state) {
    SaveScene save;
    besideEachOther(
        state, "saveToPopupDrawn", "saveToBothPicturesWritten", [&] { save.saveAndDraw(); },
        [&] {
            save.saveAndDraw();
            platform::PhotoAlbum::shared().waitUntilWritten();
        },
        [&] {
            if (!save.screen->popupPresenter().shownPopup()) {
                state.SkipWithError("no popup");
            }
            platform::PhotoAlbum::shared().waitUntilWritten();
            save.closePopup();
        });
}
BENCHMARK(saveToPopupDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(16);

void frameWhileDraggingTheSticker(benchmark::State& state) {
    SaveScene save;
    save.saveAndDraw();
    platform::PhotoAlbum::shared().waitUntilWritten();
    const auto popup = std::dynamic_pointer_cast<velorin::SaveViewController>(save.screen->popupPresenter().shownPopup());
    const platform::Rect sticker = popup->catBtn()->convertRectToView(popup->catBtn()->bounds(), nullptr);
    platform::Point finger{sticker.midX(), sticker.midY()};
    platform::UIWindow& window = *save.scene.window;
    window.touchDown(finger);
    // Past the pan's threshold, so that every move after this one moves the sticker.
    finger.y -= 20;
    window.touchMove(finger);
    save.renderer.render(window, kScale);
    double step = 2;
    besideEachOther(
        state, "dragFrame", "unchangedFrame",
        [&] {
            if (finger.y + step > sticker.midY() || finger.y + step < sticker.midY() - 200) {
                step = -step;
            }
            finger.y += step;
            window.touchMove(finger);
            benchmark::DoNotOptimize(save.renderer.render(window, kScale).cairoSurface());
        },
        [&] { benchmark::DoNotOptimize(save.renderer.render(window, kScale).cairoSurface()); });
    const platform::Rect moved = popup->catBtn()->convertRectToView(popup->catBtn()->bounds(), nullptr);
    if (std::abs(moved.midY() - finger.y) > 0.5) {
        state.SkipWithError("the sticker did not follow the finger");
    }
    window.touchUp(finger);
}
BENCHMARK(frameWhileDraggingTheSticker)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void adviceScreenPushToFirstFrame(benchmark::State& state) {
    SaveScene save;
    velorin::AppDelegate& session = *save.scene.session;
    session.setMakeUpResponse(platform::makeSharedMap(
        {{"B004", platform::Map{{"header", "success"},
                                {"faceType", "鹅蛋脸：脸型比例匀称，大多数眉形都能驾驭。"},
                                {"faceFeature", "三庭五眼比例协调，五官分布均衡。"},
                                {"difference", "与您现在的眉形相比，推荐眉形眉峰更高挑。"},
                                {"browHeight", "眉眼距离适中，眉峰位置保持现状即可。"},
                                {"browThickness", "眉毛粗细适中，顺着眉毛生长方向描画即可。"}}}}));
    // The course pictures of an earlier visit, named by the brow settings, so that none is asked for.
    session.adjustKeyDic()->set("bheadPic", "bheadPic");
    session.adjustKeyDic()->set("btailPic", "btailPic");
    (*session.allBrowLineImg())["bheadPic"] = session.getImage();
    (*session.allBrowLineImg())["btailPic"] = session.makeUpImage();
    const auto stack = save.screen->navigationController();
    platform::UIWindow& window = *save.scene.window;
    besideEachOther(
        state, "pushToFirstFrame", "resultScreenFrame",
        [&] {
            stack->pushViewController(std::make_shared<velorin::AdviseViewController>(), false);
            benchmark::DoNotOptimize(save.renderer.render(window, kScale).cairoSurface());
        },
        [&] { benchmark::DoNotOptimize(save.renderer.render(window, kScale).cairoSurface()); },
        [&] {
            if (std::dynamic_pointer_cast<velorin::AdviseViewController>(stack->topViewController())) {
                stack->popViewControllerAnimated(false);
            }
            save.renderer.render(window, kScale);
        });
}
BENCHMARK(adviceScreenPushToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();

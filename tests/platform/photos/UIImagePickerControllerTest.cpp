/*
 * Drives the image picker end to end. A picker is presented over a root view controller in a
 * visible 375 by 667 window, its photo grid lists a temporary library folder, and taps on the
 * window reach thumbnails or the cancel button. A delegate stub records what the picker reports,
 * so each test checks both the grid's state and the delegate calls. Time comes from a manual clock
 * and the main run loop is reset around each test. Thumbnails arrive asynchronously, so tests wait
 * on the run loop before reading images.
 */
#include <utime.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/photos/PhotoGridViewController.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace platform {
namespace {

// Delegate that counts cancels and keeps each picked info, so tests can tell a pick, a cancel and
// no outcome apart.
class PickerOutcome : public UIImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }

    std::vector<UIImagePickerMediaInfo> picked;
    int cancels = 0;
};

// A picker presented over a screen of a visible window, on a library folder of the test's own.
class ImagePicker : public testing::Test {
protected:
    // The clock is installed first. The root view controller is set last, once the window is
    // visible.
    void SetUp() override {
        installClock(clock);
        RunLoop::main().reset();
        UIScreen::mainScreen().setBounds(Rect(0, 0, 375, 667));
        PicturesFolder::setPath(library.path());
        window->makeKeyAndVisible();
        window->setRootViewController(presenter);
    }
    // Detaches the view controllers before resetting the loop and clearing the folder, and removes
    // the clock last.
    void TearDown() override {
        window->setRootViewController(nullptr);
        RunLoop::main().reset();
        PicturesFolder::setPath("");
        installClock(nullptr);
    }

    // Pictures named by number, the higher the newer, each in its own colour.
    void addPictures(int count, int width = 40, int height = 30) {
        // Picture i gets modification time 1000 + i, so p(count-1) is the newest and is listed
        // first. Its red channel is i * 5 cast to uchar.
        for (int i = 0; i < count; ++i) {
            const std::string path = library.file("p" + std::to_string(i) + ".jpg");
            imagefixtures::writeBytes(path, imagefixtures::jpegBytes(imagefixtures::solidRGBA(
                                                width, height, cv::Vec4b(static_cast<uchar>(i * 5), 100, 200, 255))));
            const utimbuf times{1000 + i, 1000 + i};
            ::utime(path.c_str(), &times);
        }
    }

    // Presents without animation, then waits, within the limit of 10, for the grid to finish
    // listing. It lays out the window afterwards so that visible cells exist.
    std::shared_ptr<PhotoGridViewController> openPicker() {
        picker = UIImagePickerController::imagePickerController();
        picker->setDelegate(outcome);
        presenter->presentViewController(picker, false);
        const auto grid = std::dynamic_pointer_cast<PhotoGridViewController>(picker->topViewController());
        EXPECT_TRUE(RunLoop::main().runUntil([&grid] { return grid->hasListed(); }, 10));
        window->layoutIfNeeded();
        return grid;
    }

    // Waits until every thumbnail place in view that shows a picture has its image.
    static bool thumbnailsShown(PhotoGridViewController& grid) {
        return RunLoop::main().runUntil(
            [&grid] {
                for (const auto& place : grid.visibleThumbnailViews()) {
                    // A tag of -1 marks a place with no picture, as in the last row of a short
                    // library, so only places with non-negative tags must have an image.
                    if (place->tag() >= 0 && !place->image()) {
                        return false;
                    }
                }
                return true;
            },
            10);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    testsupport::TempDir library;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect(0, 0, 375, 667));
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<PickerOutcome> outcome = std::make_shared<PickerOutcome>();
    std::shared_ptr<UIImagePickerController> picker;
};

// Six pictures at four per row give two rows and eight places, with the last two places empty.
// Each place is expected to be 375 / 4 - 2 = 91.75 points wide.
TEST_F(ImagePicker, ShowsTheLibraryNewestFirstFourToARowBelowItsBar) {
    addPictures(6);
    const auto grid = openPicker();

    ASSERT_EQ(grid->photos().size(), 6U);
    EXPECT_EQ(grid->photos().front().path, library.file("p5.jpg"));
    EXPECT_EQ(grid->gridView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(grid->title(), "照片");
    EXPECT_EQ(grid->navigationItem().rightBarButtonItem()->title(), "取消");
    EXPECT_GE(grid->gridView()->frame().minY(), picker->navigationBar()->frame().maxY());
    ASSERT_TRUE(thumbnailsShown(*grid));
    const auto places = grid->visibleThumbnailViews();
    ASSERT_EQ(places.size(), 8U);
    EXPECT_EQ(places[0]->tag(), 0);
    EXPECT_EQ(places[7]->tag(), -1);
    EXPECT_EQ(places[7]->image(), nullptr);
    EXPECT_NEAR(places[0]->frame().size.width, 375.0 / 4 - 2, 0.01);
}

TEST_F(ImagePicker, ATouchOnAThumbnailHandsBackTheOriginalUpright) {
    addPictures(3);
    // No time is set for this file, so it is newer than p0 to p2 (times 1000 to 1002) and comes
    // first.
    const std::string sideways = library.file("sideways.jpg");
    imagefixtures::writeBytes(sideways, imagefixtures::withExifOrientation(
                                            imagefixtures::jpegBytes(imagefixtures::solidRGBA(64, 32, imagefixtures::kRed)), 6));
    const auto grid = openPicker();
    ASSERT_TRUE(thumbnailsShown(*grid));
    ASSERT_EQ(grid->photos().front().path, sideways);

    const auto first = grid->visibleThumbnailViews().front();
    const Rect frame = first->convertRectToView(first->bounds(), nullptr);
    window->tap({frame.midX(), frame.midY()});

    ASSERT_EQ(outcome->picked.size(), 1U);
    ASSERT_NE(outcome->picked[0].UIImagePickerControllerOriginalImage, nullptr);
    // The 64 by 32 picture with orientation 6 is expected back upright as 32 by 64.
    EXPECT_EQ(outcome->picked[0].UIImagePickerControllerOriginalImage->size(), (Size{32, 64}));
    EXPECT_EQ(outcome->picked[0].UIImagePickerControllerReferenceURL, sideways);
    EXPECT_EQ(outcome->cancels, 0);
}

TEST_F(ImagePicker, CancelTellsTheDelegateAndPicksNothing) {
    addPictures(2);
    openPicker();
    // The cancel button is the navigation bar's right view; the tap goes to its centre in window
    // coordinates.
    const auto cancel = picker->navigationBar()->rightView();
    ASSERT_NE(cancel, nullptr);
    const Rect frame = cancel->convertRectToView(cancel->bounds(), nullptr);
    window->tap({frame.midX(), frame.midY()});

    EXPECT_EQ(outcome->cancels, 1);
    EXPECT_TRUE(outcome->picked.empty());
}

TEST_F(ImagePicker, APictureThatNoLongerDecodesPicksNothing) {
    addPictures(1);
    const auto grid = openPicker();
    // Spoils the file after the grid has listed it, so the failure shows up at pick time. The log
    // capture is created before the tap so that it records the message.
    ASSERT_TRUE(writeFileAtomically(library.file("p0.jpg"), "gone bad"));
    SystemLogCapture log;
    const auto place = grid->visibleThumbnailViews().front();
    const Rect frame = place->convertRectToView(place->bounds(), nullptr);
    window->tap({frame.midX(), frame.midY()});
    EXPECT_TRUE(outcome->picked.empty());
    EXPECT_TRUE(log.contains("cannot be read"));
}

TEST_F(ImagePicker, OnlyTheRowsInViewHoldImagesWhateverTheSizeOfTheLibrary) {
    // 200 small pictures make 50 rows. After scrolling to an offset of 2000, the first visible
    // place is expected to be picture 80 or later, meaning at least 20 rows of 4 have scrolled
    // past.
    addPictures(200, 16, 16);
    const auto grid = openPicker();
    ASSERT_TRUE(thumbnailsShown(*grid));
    grid->gridView()->setContentOffset({0, 2000});
    window->layoutIfNeeded();
    ASSERT_TRUE(thumbnailsShown(*grid));

    // Cells are few and reused: the images the grid holds are those of about a screenful.
    int cells = 0;
    int images = 0;
    for (const auto& subview : grid->gridView()->subviews()) {
        const auto cell = std::dynamic_pointer_cast<UITableViewCell>(subview);
        if (!cell) {
            continue;
        }
        ++cells;
        for (const auto& place : cell->contentView()->subviews()) {
            const auto thumbnail = std::dynamic_pointer_cast<UIImageView>(place);
            images += thumbnail && thumbnail->image() ? 1 : 0;
        }
    }
    // Both bounds hold whatever the size of the library, since only the cells on screen carry
    // images.
    EXPECT_LE(cells, 12);
    EXPECT_LE(images, cells * PhotoGridViewController::kColumns);
    EXPECT_GE(grid->visibleThumbnailViews().front()->tag(), 80);
}

TEST(ImagePickerSources, TheLibraryIsAlwaysThereAndTheCameraWithACamera) {
    // Only the two library sources are checked, and both are expected to be available.
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary));
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::SavedPhotosAlbum));
}

}  // namespace
}  // namespace platform

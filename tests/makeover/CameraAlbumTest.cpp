/*
 * Drives the camera screen's album button against pictures written into the pictures folder. The
 * button shows the last thumbnail the library lists, or the access picture when the folder can't
 * be read. A tap presents a photo library picker, whose choice is stored in the session before the
 * upload screen is pushed. Tests write fixtures, open the camera screen and wait on system log
 * lines the screen writes after listing. They then inspect the button image, the presented
 * controller and the navigation stack.
 */
#include <utime.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "MakeoverScreensHarness.h"
#include "makeover/CourseViewController.h"
#include "platform/photos/PhotoGridViewController.h"
#include "platform/photos/UIImagePickerController.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "platform/ui/UIAlertController.h"
#include "support/ImageFixtures.h"

namespace makeoverscreens {
namespace {

class CameraAlbum : public MakeoverScreensTest {
protected:
    // A picture of one colour in the pictures folder, last changed at the given time.
    std::string addPicture(const std::string& relative, double modified, cv::Vec4b colour) {
        const std::string path = platform::PicturesFolder::path() + "/" + relative;
        // Creates the parent folders of relative, so a path such as trip/x.jpg lands in a
        // subfolder of its own.
        platform::createDirectories(path.substr(0, path.rfind('/')));
        imagefixtures::writeBytes(path, imagefixtures::jpegBytes(imagefixtures::solidRGBA(120, 90, colour)));
        // Both access and modification times are set to modified seconds, so the tests decide
        // which picture counts as newest whatever order the files were written in.
        const utimbuf times{static_cast<time_t>(modified), static_cast<time_t>(modified)};
        ::utime(path.c_str(), &times);
        return path;
    }

    std::shared_ptr<platform::UIImagePickerController> picker() const {
        // Returns null when nothing, or something other than a picker, is presented on the
        // makeover stack.
        return std::dynamic_pointer_cast<platform::UIImagePickerController>(makeoverStack()->presentedViewController());
    }
};

// The button is expected to show green, from new.jpg at time 3000, rather than blue, from the trip
// picture at 5000. So it takes the last picture of the last group delivered, not the newest file
// across every folder.
TEST_F(CameraAlbum, ShowsTheLastThumbnailOfTheLastGroupTheLibraryDelivers) {
    addPicture("trip/newer-but-elsewhere.jpg", 5000, imagefixtures::kBlue);
    addPicture("old.jpg", 1000, imagefixtures::kRed);
    addPicture("new.jpg", 3000, imagefixtures::kGreen);
    platform::SystemLogCapture log;

    const auto camera = openCameraScreen();

    ASSERT_TRUE(waitFor([&] { return log.contains("photos --- 3 pictures"); }));
    settle();
    const platform::UIImagePtr album = camera->albumBtn()->image();
    ASSERT_NE(album, nullptr);
    // Pixel (90, 90) lies inside the 120 × 90 fixture. Channel 1 above 200 with channel 0 below 60
    // matches the green fixture rather than the red or blue one.
    EXPECT_GT(album->pixels().at<cv::Vec4b>(90, 90)[1], 200);
    EXPECT_LT(album->pixels().at<cv::Vec4b>(90, 90)[0], 60);
    EXPECT_TRUE(log.contains("group -----(null) **"));
}

TEST_F(CameraAlbum, APictureWithoutAThumbnailIsSkipped) {
    addPicture("older.jpg", 1000, imagefixtures::kRed);
    const std::string broken = addPicture("newest.jpg", 3000, imagefixtures::kGreen);
    // Overwriting the newest file with text leaves it without a thumbnail. Then utime puts its
    // time back to 3000, because the write changed the modification time.
    ASSERT_TRUE(platform::writeFileAtomically(broken, "no longer a picture"));
    const utimbuf newest{3000, 3000};
    ::utime(broken.c_str(), &newest);
    platform::SystemLogCapture log;

    const auto camera = openCameraScreen();

    ASSERT_TRUE(waitFor([&] { return log.contains("photos --- 2 pictures, the last of Pictures"); }));
    const platform::UIImagePtr album = camera->albumBtn()->image();
    ASSERT_NE(album, nullptr);
    // Channel 0 above 200 matches the red older.jpg, the picture listed before the broken one.
    EXPECT_GT(album->pixels().at<cv::Vec4b>(90, 90)[0], 200);
}

// An empty subfolder yields a listing of zero pictures, and the button gets no image at all.
TEST_F(CameraAlbum, GroupsWithoutPicturesLeaveTheAlbumEmpty) {
    ASSERT_TRUE(platform::createDirectories(platform::PicturesFolder::path() + "/empty"));
    platform::SystemLogCapture log;
    const auto camera = openCameraScreen();
    ASSERT_TRUE(waitFor([&] { return log.contains("photos --- 0 pictures, the last of Pictures"); }));
    EXPECT_EQ(camera->albumBtn()->image(), nullptr);
}

TEST_F(CameraAlbum, AFolderThatCannotBeReadShowsTheAccessPictureWhoseTapExplains) {
    // A file in place of the pictures folder makes listing fail, so the screen logs the access
    // message and shows photoAccess.png.
    ASSERT_TRUE(platform::writeFileAtomically(platform::PicturesFolder::path(), "not a folder"));
    platform::SystemLogCapture log;
    const auto camera = openCameraScreen();

    EXPECT_TRUE(log.contains("相册访问受限"));
    EXPECT_EQ(camera->albumBtn()->image(), platform::UIImage::imageNamed("photoAccess.png"));
    // The tap presents an explanation with a single cancel-style action; answering it leaves the
    // camera on top with nothing presented.
    tap(*camera->albumBtn());

    const auto explanation = std::dynamic_pointer_cast<platform::UIAlertController>(makeoverStack()->presentedViewController());
    ASSERT_NE(explanation, nullptr);
    EXPECT_EQ(explanation->title(), "无法打开相册");
    EXPECT_EQ(explanation->message(), "请为Velorin开启访问相册权限：\n“设置>隐私>照片>Velorin”");
    ASSERT_EQ(explanation->actions().size(), 1U);
    EXPECT_EQ(explanation->actions()[0].title(), "确定");
    EXPECT_EQ(explanation->actions()[0].style(), platform::UIAlertActionStyle::Cancel);
    answerAlert();
    EXPECT_EQ(topScreen(), camera);
    EXPECT_EQ(makeoverStack()->presentedViewController(), nullptr);
}

// No pictures folder is created here, yet the picker opens on the photo library, without editing,
// with the camera screen as its delegate.
TEST_F(CameraAlbum, WithoutAPicturesFolderYetTheAlbumStillOpensThePicker) {
    const auto camera = openCameraScreen();
    tap(*camera->albumBtn());
    const auto shown = picker();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sourceType(), platform::UIImagePickerControllerSourceType::PhotoLibrary);
    EXPECT_FALSE(shown->allowsEditing());
    EXPECT_EQ(shown->delegate(), camera);
}

TEST_F(CameraAlbum, APickedPhotoIsStoredAndTheUploadScreenPushedBeforeThePickerCloses) {
    const std::string path = addPicture("portrait.jpg", 2000, imagefixtures::kGreen);
    const auto camera = openCameraScreen();
    tap(*camera->albumBtn());
    const auto grid = std::dynamic_pointer_cast<platform::PhotoGridViewController>(picker()->topViewController());
    // The grid lists its photos asynchronously, and a layout after that creates the thumbnail
    // views the tap needs.
    ASSERT_TRUE(waitFor([&] { return grid->hasListed(); }));
    window->layoutIfNeeded();
    platform::SystemLogCapture log;

    tap(*grid->visibleThumbnailViews().front());

    // These hold right after the tap with no waiting. So the picked image is stored, the size
    // logged and the upload screen pushed before the picker is dismissed.
    ASSERT_NE(session->getImage(), nullptr);
    EXPECT_EQ(session->getImage()->size(), (platform::Size{120, 90}));
    EXPECT_TRUE(log.contains("originImage:{120, 90}"));
    EXPECT_NE(std::dynamic_pointer_cast<velorin::CourseViewController>(topScreen()), nullptr);
    EXPECT_EQ(makeoverStack()->presentedViewController(), nullptr);
}

TEST_F(CameraAlbum, CancellingThePickerLeavesEverythingAsItWas) {
    addPicture("portrait.jpg", 2000, imagefixtures::kGreen);
    const auto camera = openCameraScreen();
    tap(*camera->albumBtn());
    ASSERT_NE(picker(), nullptr);

    // The picker's navigation bar right view is the cancel control, and tapping it dismisses
    // without storing a photo.
    tap(*picker()->navigationBar()->rightView());

    EXPECT_EQ(makeoverStack()->presentedViewController(), nullptr);
    EXPECT_EQ(topScreen(), camera);
    EXPECT_EQ(session->getImage(), nullptr);
}

}  // namespace
}  // namespace makeoverscreens

/*
 * Tests the photo library pieces against real files in temporary folders. It covers how the
 * pictures folder is found from a user-dirs file and the environment, which file names count as
 * pictures, how a folder is scanned into groups, how thumbnails are made and cached, and how the
 * asset library delivers groups on the main run loop. Fixtures that change process-wide state
 * (environment variables, the pictures-folder override, the main run loop) restore it in TearDown
 * so later tests start clean. Modification times are set with utime so that orderings by date can
 * be checked with exact numbers.
 */
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "platform/image/PictureFileNames.h"
#include "platform/photos/ALAssetsLibrary.h"
#include "platform/photos/PhotoLibraryScan.h"
#include "platform/photos/Thumbnails.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using imagefixtures::jpegBytes;
using imagefixtures::leftAndRightRGBA;
using imagefixtures::solidRGBA;

// One parsing case. name becomes the test's suffix through the instantiation's name generator,
// text is the user-dirs file content, and folder is the expected result, where std::nullopt means
// no usable pictures folder.
struct UserDirsCase {
    const char* name;
    const char* text;
    std::optional<std::string> folder;
};

class UserDirsFile : public testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsFile, NamesThePicturesFolder) {
    // Every case parses with the same fake home, so $HOME in the text is expected to expand to
    // that path.
    EXPECT_EQ(picturesFolderInUserDirs(GetParam().text, "/home/mei"), GetParam().folder);
}

// Relative paths, commented lines, a missing key and a folder that is the home itself all give no
// folder. The last case shows that a later line naming the home discards an earlier valid line
// rather than falling back to it.
INSTANTIATE_TEST_SUITE_P(
    Files, UserDirsFile,
    testing::Values(
        UserDirsCase{"UnderHome", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
                     "/home/mei/Pictures"},
        UserDirsCase{"Translated", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_PICTURES_DIR=\"$HOME/图片\"\n", "/home/mei/图片"},
        UserDirsCase{"Absolute", "  XDG_PICTURES_DIR=\"/srv/photos\"  \r\n", "/srv/photos"},
        UserDirsCase{"LastLineWins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/mei/b"},
        UserDirsCase{"Relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        UserDirsCase{"Commented", "#XDG_PICTURES_DIR=\"$HOME/x\"\n", std::nullopt},
        UserDirsCase{"Missing", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        UserDirsCase{"HomeItself", "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        UserDirsCase{"HomeItselfAfterAFolder", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME\"\n",
                     std::nullopt}),
    [](const testing::TestParamInfo<UserDirsCase>& info) { return std::string(info.param.name); });

// A user-dirs file in a configuration home of the test's own.
class PicturesFolderLookup : public testing::Test {
protected:
    // Both variables are saved before being overridden. An unset variable is kept as nullopt so
    // that TearDown unsets it instead of setting it to an empty string.
    void SetUp() override {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        previousConfig_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
        const char* home = std::getenv("HOME");
        previousHome_ = home != nullptr ? std::optional<std::string>(home) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        ::setenv("HOME", "/home/mei", 1);
    }
    void TearDown() override {
        restore("XDG_CONFIG_HOME", previousConfig_);
        restore("HOME", previousHome_);
        // Clearing the override with an empty path lets the next test see the environment-based
        // lookup again.
        PicturesFolder::setPath("");
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    testsupport::TempDir folder;

private:
    std::optional<std::string> previousConfig_;
    std::optional<std::string> previousHome_;
};

// Traces the three sources in order. With no user-dirs file yet in the temporary config home, the
// answer is Pictures under the fake home; a written file then takes over; an explicit setPath
// beats both.
TEST_F(PicturesFolderLookup, IsTheUserDirsFilesElseHomePicturesUnlessSet) {
    EXPECT_EQ(PicturesFolder::path(), "/home/mei/Pictures");
    ASSERT_TRUE(writeFileAtomically(folder.file("user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/照片\"\n"));
    EXPECT_EQ(PicturesFolder::path(), "/home/mei/照片");
    PicturesFolder::setPath("/tmp/library");
    EXPECT_EQ(PicturesFolder::path(), "/tmp/library");
}

// Extensions are expected to match in any letter case. Dot-files, a bare extension with no stem, a
// different final extension and the empty name are all rejected.
TEST(PictureFileNames, AreThoseOfDecodablePicturesInAnyCase) {
    for (const char* name : {"a.jpg", "B.JPEG", "c.png", "d.Bmp", "e.webp"}) {
        EXPECT_TRUE(isPictureFileName(name)) << name;
    }
    for (const char* name : {".hidden.jpg", "notes.txt", "jpg", "archive.jpg.zip", ""}) {
        EXPECT_FALSE(isPictureFileName(name)) << name;
    }
}

// A library folder whose pictures are written with chosen times.
class LibraryFolder : public testing::Test {
protected:
    // Writes a 64 by 48 solid JPEG at the relative path, creating parent folders first. It then
    // sets both access and modification time to the given seconds; the time_t cast drops any
    // fraction.
    std::string addPicture(const std::string& relative, double modified, cv::Vec4b colour = imagefixtures::kRed) {
        const std::string path = folder.file(relative);
        createDirectories(path.substr(0, path.rfind('/')));
        imagefixtures::writeBytes(path, jpegBytes(solidRGBA(64, 48, colour)));
        const utimbuf times{static_cast<time_t>(modified), static_cast<time_t>(modified)};
        ::utime(path.c_str(), &times);
        return path;
    }

    testsupport::TempDir folder;
};

// Subfolders come before their parent and siblings come in name order. That gives a-cats, then
// b-trip's own subfolder z before b-trip, then empty, and the scanned folder itself last. The
// hidden .thumbs folder and notes.txt contribute nothing, while the empty folder still forms a
// group.
TEST_F(LibraryFolder, GroupsAreTheSubfoldersDepthFirstByNameThenTheFolderItself) {
    const std::string newest = addPicture("newest.jpg", 3000);
    const std::string old = addPicture("old.png", 1000);
    const std::string trip = addPicture("b-trip/day1.jpg", 2000);
    const std::string deeper = addPicture("b-trip/z/deep.jpg", 1500);
    const std::string first = addPicture("a-cats/cat.jpg", 500);
    addPicture(".thumbs/x.jpg", 100);
    ASSERT_TRUE(writeFileAtomically(folder.file("notes.txt"), "not a picture"));
    ASSERT_TRUE(createDirectories(folder.file("empty")));

    const std::optional<std::vector<PhotoFolder>> groups = scanPhotoLibrary(folder.path());

    ASSERT_TRUE(groups.has_value());
    std::vector<std::string> names;
    for (const PhotoFolder& group : *groups) {
        names.push_back(group.name);
    }
    // The root group is named after the last path component of the temporary folder.
    const std::string root = folder.path().substr(folder.path().rfind('/') + 1);
    EXPECT_EQ(names, (std::vector<std::string>{"a-cats", "z", "b-trip", "empty", root}));
    // Within a group photos run oldest first: old at 1000 comes before newest at 3000.
    EXPECT_EQ(groups->back().photos, (std::vector<PhotoFile>{{old, 1000}, {newest, 3000}}));
    EXPECT_TRUE((*groups)[3].photos.empty());

    std::vector<std::string> byDate;
    // newestFirst merges all groups by time, descending: 3000, 2000, 1500, 1000, 500. The hidden
    // picture at time 100 never appears.
    for (const PhotoFile& photo : newestFirst(*groups)) {
        byDate.push_back(photo.path);
    }
    EXPECT_EQ(byDate, (std::vector<std::string>{newest, trip, deeper, old, first}));
}

// A path that does not exist scans as an empty list, while an existing regular file gives nullopt.
// Callers can therefore tell an empty library from one that cannot be listed.
TEST_F(LibraryFolder, ThatIsMissingIsEmptyAndOneThatCannotBeListedIsNothing) {
    EXPECT_EQ(scanPhotoLibrary(folder.file("nowhere")), std::vector<PhotoFolder>{});
    ASSERT_TRUE(writeFileAtomically(folder.file("a-file"), "x"));
    EXPECT_EQ(scanPhotoLibrary(folder.file("a-file")), std::nullopt);
}

TEST_F(LibraryFolder, ThumbnailsAreUprightMiddleSquares) {
    // 16 pixels of green on the left, the rest red; turned a quarter clockwise by its EXIF tag, the
    // green comes on top.
    const Bytes sideways = imagefixtures::withExifOrientation(
        jpegBytes(leftAndRightRGBA(1600, 1200, imagefixtures::kGreen, imagefixtures::kRed)), 6);
    const std::string path = folder.file("sideways.jpg");
    imagefixtures::writeBytes(path, sideways);

    const std::optional<Bytes> jpeg = makeThumbnailJpeg(path);

    ASSERT_TRUE(jpeg.has_value());
    // imdecode with IMREAD_COLOR yields BGR pixels, so in the checks below index 1 is green and
    // index 2 is red.
    const cv::Mat thumbnail = cv::imdecode(*jpeg, cv::IMREAD_COLOR);
    ASSERT_EQ(thumbnail.size(), cv::Size(kThumbnailSide, kThumbnailSide));
    // Samples near the top and bottom edges at column 90 of the square. Green above and red below
    // show that the orientation tag was applied.
    const cv::Vec3b top = thumbnail.at<cv::Vec3b>(5, 90);
    const cv::Vec3b bottom = thumbnail.at<cv::Vec3b>(175, 90);
    EXPECT_GT(top[1], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[1], 60);
}

TEST_F(LibraryFolder, AFileThatIsNoPictureHasNoThumbnail) {
    // The content starts with the JPEG start marker but holds no image, so decoding fails. A file
    // that does not exist also yields nullopt.
    ASSERT_TRUE(writeFileAtomically(folder.file("broken.jpg"), "\xFF\xD8\xFF not really"));
    EXPECT_EQ(makeThumbnailJpeg(folder.file("broken.jpg")), std::nullopt);
    EXPECT_EQ(makeThumbnailJpeg(folder.file("absent.jpg")), std::nullopt);
}

TEST_F(LibraryFolder, TheCacheMakesAThumbnailOnceAndAgainWhenTheFileChanges) {
    const std::string path = addPicture("a.jpg", 1000, imagefixtures::kRed);
    // A budget of 1 MiB, large enough to keep this thumbnail.
    ThumbnailCache cache(1 << 20);
    const std::optional<Bytes> first = cache.thumbnailJpeg({path, 1000});
    ASSERT_TRUE(first.has_value());

    // Rewrites the same path in blue with a newer time. Asking again with the old time 1000 still
    // returns the first bytes, so entries are keyed by path and time rather than by the file's
    // current content.
    addPicture("a.jpg", 2000, imagefixtures::kBlue);
    EXPECT_EQ(cache.thumbnailJpeg({path, 1000}), first);
    const UIImagePtr changed = cache.thumbnail({path, 2000});
    ASSERT_NE(changed, nullptr);
    // The image for time 2000 is made afresh and is blue: in its RGBA pixels index 2 is blue. A
    // scale of 2 is expected.
    EXPECT_EQ(changed->scale(), 2);
    EXPECT_GT(changed->pixels().at<cv::Vec4b>(90, 90)[2], 200);
}

TEST_F(LibraryFolder, TheCacheKeepsToItsBudget) {
    // Twenty distinct thumbnails pass through a 4096-byte budget. Their total size exceeds the
    // budget, yet bytesKept stays within it, so earlier entries must have been dropped.
    ThumbnailCache cache(4 * 1024);
    std::size_t made = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string path = addPicture("p" + std::to_string(i) + ".jpg", 1000 + i);
        made += cache.thumbnailJpeg({path, 1000.0 + i}).value().size();
    }
    EXPECT_GT(made, 4U * 1024);
    EXPECT_LE(cache.bytesKept(), 4U * 1024);
}

// The library on a folder of the test's own, its deliveries run on the main loop.
class PhotoLibrary : public LibraryFolder {
protected:
    // Each test starts with an empty main loop and the library pointed at the temporary folder;
    // TearDown clears both again.
    void SetUp() override {
        RunLoop::main().reset();
        PicturesFolder::setPath(folder.path());
    }
    void TearDown() override {
        PicturesFolder::setPath("");
        RunLoop::main().reset();
    }

    // Enumerates and runs the main loop until the end or a failure came.
    void enumerate(ALAssetsLibrary& library) {
        bool ended = false;
        // Collects groups until the null group that marks the end, or records the error. Both
        // paths set ended, which stops runUntil, and the limit of 10 keeps a delivery that never
        // comes from hanging the test.
        library.enumerateGroupsWithTypes(
            ALAssetsGroupAll,
            [this, &ended](const std::shared_ptr<ALAssetsGroup>& group) {
                if (group) {
                    groups.push_back(group);
                } else {
                    ended = true;
                }
            },
            [this, &ended](const std::string& error) {
                failure = error;
                ended = true;
            });
        ASSERT_TRUE(RunLoop::main().runUntil([&ended] { return ended; }, 10));
    }

    std::vector<std::shared_ptr<ALAssetsGroup>> groups;
    std::optional<std::string> failure;
};

// The status follows the configured path: an existing folder is Authorized, a missing one is
// NotDetermined, and a regular file is Denied.
TEST_F(PhotoLibrary, IsAuthorisedForAFolderNotDeterminedWithoutOneAndDeniedForWhatIsNoFolder) {
    EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), ALAuthorizationStatus::Authorized);
    PicturesFolder::setPath(folder.file("none"));
    EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), ALAuthorizationStatus::NotDetermined);
    ASSERT_TRUE(writeFileAtomically(folder.file("a-file"), "x"));
    PicturesFolder::setPath(folder.file("a-file"));
    EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), ALAuthorizationStatus::Denied);
}

// trip comes before the root group. The root holds broken.jpg (time 500) and newest.jpg (time
// 3000), so it counts 2 assets even though one cannot be decoded. Assets arrive oldest first
// followed by a null that ends the enumeration, which makes 3 deliveries, and the broken asset has
// no thumbnail.
TEST_F(PhotoLibrary, DeliversEachGroupWithItsThumbnailsOnTheMainLoopThenTheEnd) {
    addPicture("trip/one.jpg", 1000, imagefixtures::kBlue);
    const std::string newest = addPicture("newest.jpg", 3000, imagefixtures::kGreen);
    ASSERT_TRUE(writeFileAtomically(folder.file("broken.jpg"), "not a picture"));
    const utimbuf longAgo{500, 500};
    ::utime(folder.file("broken.jpg").c_str(), &longAgo);
    ALAssetsLibrary library;

    enumerate(library);

    EXPECT_EQ(failure, std::nullopt);
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[0]->name(), "trip");
    EXPECT_EQ(groups[1]->numberOfAssets(), 2U);
    std::vector<std::shared_ptr<ALAsset>> assets;
    groups[1]->enumerateAssetsUsingBlock([&assets](const std::shared_ptr<ALAsset>& asset) { assets.push_back(asset); });
    ASSERT_EQ(assets.size(), 3U);
    EXPECT_EQ(assets[2], nullptr);
    EXPECT_EQ(assets[0]->thumbnail(), nullptr);
    EXPECT_EQ(assets[1]->file().path, newest);
    ASSERT_NE(assets[1]->thumbnail(), nullptr);
    // Index 1 of the RGBA pixel is green, the colour newest.jpg was written in.
    EXPECT_GT(assets[1]->thumbnail()->pixels().at<cv::Vec4b>(90, 90)[1], 200);
}

TEST_F(PhotoLibrary, ThatCannotBeListedFails) {
    ASSERT_TRUE(writeFileAtomically(folder.file("a-file"), "x"));
    PicturesFolder::setPath(folder.file("a-file"));
    ALAssetsLibrary library;
    enumerate(library);
    ASSERT_TRUE(failure.has_value());
    // The error text names the path that could not be listed.
    EXPECT_NE(failure->find("a-file"), std::string::npos);
    EXPECT_TRUE(groups.empty());
}

// Starts an enumeration over 30 pictures and destroys the library at once. After the background
// queue and the main loop have both drained, neither block may have run.
TEST_F(PhotoLibrary, GoneDeliversNothingMore) {
    for (int i = 0; i < 30; ++i) {
        addPicture("p" + std::to_string(i) + ".jpg", 1000 + i);
    }
    int deliveries = 0;
    {
        ALAssetsLibrary library;
        library.enumerateGroupsWithTypes(
            ALAssetsGroupAll, [&deliveries](const std::shared_ptr<ALAssetsGroup>&) { ++deliveries; },
            [&deliveries](const std::string&) { ++deliveries; });
    }
    // The order matters: work on the global queue may post deliveries to the main loop, so the
    // queue is drained first.
    DispatchQueue::global().waitUntilIdle();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(deliveries, 0);
}

}  // namespace
}  // namespace platform

/*
 * Tests for the photo album's background JPEG saving, run against a temporary pictures folder and
 * a manual clock installed in SetUp. Each test queues pictures with writeImage and then calls
 * waitUntilWritten before looking at the folder, because the checks read files that only exist
 * once the queued writes have finished. The fixture's helpers list and decode what landed in the
 * album subfolder. The failure tests check three things: one log line per failed picture, no
 * partial file left behind, and the album still writing afterwards.
 */
#include "platform/image/PhotoAlbum.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ImageFixtures.h"
#include "platform/runtime/SystemLog.h"
#include "platform/runtime/ScopedTimeZone.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PicturesFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

using namespace imagefixtures;

namespace {

// 2023-11-14 22:13:20.250 UTC.
constexpr platform::TimePoint kMoment = 1'700'000'000.25;

// Members are built in declaration order, so the time zone, temp folder and clock all exist before
// the album. SetUp then points the global clock and pictures path at them, and TearDown undoes
// both in the reverse order.
class PhotoAlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::installClock(clock);
        platform::PicturesFolder::setPath(pictures.path());
    }
    void TearDown() override {
        platform::PicturesFolder::setPath("");
        platform::installClock(nullptr);
    }

    // The album writes into this bundle-named subfolder of the pictures folder, not into the
    // pictures folder itself.
    std::string folder() const { return pictures.file("Velorin"); }

    std::vector<std::string> names() const {
        // A folder that was never created gives an empty list, so the failure tests can expect an
        // empty list instead of an error.
        auto listed = platform::listDirectory(folder()).value_or(std::vector<std::string>{});
        // Sorting makes the list match the order the file names encode, which the ordering tests
        // depend on.
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    cv::Size pixelSizeOf(const std::string& name) const {
        // An unreadable or undecodable file gives a default, zero Size, so an assertion fails
        // rather than dereferencing a null image.
        const auto image = platform::UIImage::imageWithData(platform::readFile(folder() + "/" + name).value_or(platform::Bytes{}));
        return image ? cv::Size(image->pixelWidth(), image->pixelHeight()) : cv::Size();
    }

    static platform::UIImagePtr picture(int width, int height) {
        return platform::UIImage::imageWithPixels(solidRGBA(width, height, kRed));
    }

    // Pins the local time zone so the expected file names don't depend on the machine running the
    // test.
    ScopedTimeZone utc{"UTC"};
    testsupport::TempDir pictures;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(kMoment);
    platform::PhotoAlbum album;
};

// With the clock frozen at kMoment, the name holds that moment's date, time and milliseconds, then
// a two-digit counter that starts at 00.
TEST_F(PhotoAlbumTest, WritesEachPictureAsANewJpegNamedByTheMomentAsked) {
    album.writeImage(picture(48, 32));
    album.waitUntilWritten();

    ASSERT_EQ(names(), std::vector<std::string>{"IMG_20231114_221320_250_00.jpg"});
    EXPECT_EQ(pixelSizeOf(names()[0]), cv::Size(48, 32));
}

// All three writes happen at the same frozen moment, so the names differ only in the counter. Each
// picture has its own size, so decoding the sorted names shows they follow the order of the
// writeImage calls.
TEST_F(PhotoAlbumTest, PicturesOfOneMomentSortInTheOrderAsked) {
    album.writeImage(picture(48, 32));
    album.writeImage(picture(32, 48));
    album.writeImage(picture(16, 16));
    album.waitUntilWritten();

    const std::vector<std::string> written = names();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], "IMG_20231114_221320_250_00.jpg");
    EXPECT_EQ(pixelSizeOf(written[0]), cv::Size(48, 32));
    EXPECT_EQ(pixelSizeOf(written[1]), cv::Size(32, 48));
    EXPECT_EQ(pixelSizeOf(written[2]), cv::Size(16, 16));
}

// Naming the second picture by the raw clock would put it an hour earlier and first in sort order.
// The assertions require that write order wins.
TEST_F(PhotoAlbumTest, AClockThatStepsBackKeepsTheOrder) {
    album.writeImage(picture(48, 32));
    clock->advanceBy(-3600);
    album.writeImage(picture(32, 48));
    album.waitUntilWritten();

    const std::vector<std::string> written = names();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(pixelSizeOf(written[0]), cv::Size(48, 32));
    EXPECT_EQ(pixelSizeOf(written[1]), cv::Size(32, 48));
}

// The name with counter 00 already exists, so the album must move on to counter 01 and leave the
// existing four-byte file untouched.
TEST_F(PhotoAlbumTest, ANameAlreadyTakenIsSteppedOverAndItsFileKept) {
    ASSERT_TRUE(platform::createDirectories(folder()));
    ASSERT_TRUE(platform::writeFileAtomically(folder() + "/IMG_20231114_221320_250_00.jpg", std::string_view("mine")));

    album.writeImage(picture(48, 32));
    album.waitUntilWritten();

    EXPECT_EQ(names(), (std::vector<std::string>{"IMG_20231114_221320_250_00.jpg", "IMG_20231114_221320_250_01.jpg"}));
    EXPECT_EQ(platform::readFile(folder() + "/IMG_20231114_221320_250_00.jpg"), (platform::Bytes{'m', 'i', 'n', 'e'}));
}

TEST_F(PhotoAlbumTest, AFolderThatCannotBeMadeLogsOneLineAndWritesNothing) {
    // A regular file sits where the album folder should go, so the directory can't be created.
    ASSERT_TRUE(platform::writeFileAtomically(folder(), std::string_view("a file where the album should be")));
    platform::SystemLogCapture log;

    album.writeImage(picture(48, 32));
    album.waitUntilWritten();

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot save a picture to the photo album " + folder()), std::string::npos);
    // The pictures folder still holds only that blocking file, so nothing was written anywhere
    // else.
    EXPECT_EQ(platform::listDirectory(pictures.path()), std::vector<std::string>{"Velorin"});
}

// A disk that fills up in the middle of a picture: the file-size limit makes the write fail the
// same way, partway through.
class FileSizeLimit {
public:
    // Only the soft limit changes; the hard limit is copied from the previous value. SIGXFSZ is
    // ignored so that writing past the limit fails with an error (strerror "File too large")
    // instead of the signal ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the signal handler saved by the constructor.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Copying is deleted because two copies would each restore the saved limit and handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PhotoAlbumTest, AFullDiskLogsOneLineAndLeavesNoBrokenPicture) {
    ASSERT_TRUE(platform::createDirectories(folder()));
    platform::SystemLogCapture log;
    {
        // A 256x256 noise picture encodes to far more than 2048 bytes, so the write fails partway
        // through. The limit lives only in this block, so the later write runs without it.
        FileSizeLimit full(2048);
        album.writeImage(platform::UIImage::imageWithPixels(noiseRGBA(256, 256)));
        album.waitUntilWritten();
    }

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("File too large"), std::string::npos);
    // The failed write leaves no partial JPEG under any name.
    EXPECT_EQ(names(), std::vector<std::string>{});

    // After the failure, a normal picture is still written, so one failure doesn't stop the album.
    album.writeImage(picture(48, 32));
    album.waitUntilWritten();
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(PhotoAlbumTest, ANullPictureLogsOneLine) {
    platform::SystemLogCapture log;

    album.writeImage(nullptr);
    album.waitUntilWritten();

    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// Checks how PhotoAlbum::folder() is resolved: HOME's Pictures folder plus the bundle name, unless
// PicturesFolder has been given an explicit path.
TEST(PhotoAlbumFolder, IsTheBundleNameInTheUsersPicturesFolder) {
    testsupport::TempDir home;
    testsupport::ScopedEnvironment homeVariable("HOME", home.path());
    // Points the XDG config folder at a folder that doesn't exist, so no user directory
    // configuration can move the pictures folder away from HOME/Pictures.
    testsupport::ScopedEnvironment configVariable("XDG_CONFIG_HOME", home.file("no-config"));
    const std::string previousResources = platform::Bundle::main().resourcePath();
    // Uses the source tree's resources, which is where the bundle name comes from.
    platform::Bundle::main().setResourcePath(VELORIN_SOURCE_RESOURCES);

    EXPECT_EQ(platform::PhotoAlbum::folder(), home.file("Pictures/Velorin"));
    platform::PicturesFolder::setPath("/somewhere/else");
    EXPECT_EQ(platform::PhotoAlbum::folder(), "/somewhere/else/Velorin");

    // An empty path takes the override away again, and the saved resource path is put back for
    // later tests.
    platform::PicturesFolder::setPath("");
    platform::Bundle::main().setResourcePath(previousResources);
}

}  // namespace

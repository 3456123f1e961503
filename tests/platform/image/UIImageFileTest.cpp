/*
 * Tests for loading UIImages from files. imageWithContentsOfFile takes its scale from an @Nx
 * suffix in the file name. imageNamed looks in the main bundle's resource folder, prefers the @2x
 * file, falls back to JPEG, keeps successfully decoded images per name, and does not keep
 * failures. The NamedImage fixture swaps in a temporary bundle folder and puts the previous one
 * back afterwards.
 */
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ImageFixtures.h"
#include "platform/image/UIImage.h"
#include "platform/storage/Bundle.h"
#include "support/TempDir.h"

using namespace imagefixtures;
using platform::Size;
using platform::UIImage;

struct FileNameCase {
    const char* name;
    double scale;
};

class ImageFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(ImageFileName, SetsTheScaleFromItsSuffix) {
    testsupport::TempDir folder;
    const std::string path = folder.file(GetParam().name);
    // Creates the parent folder for the nested case "art@2x/logo.png".
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeBytes(path, pngBytes(solidRGBA(60, 24, kRed)));

    const auto image = UIImage::imageWithContentsOfFile(path);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), GetParam().scale);
    // For example, 60x24 pixels at scale 2 give 30x12 points.
    EXPECT_EQ(image->size(), (Size{60 / GetParam().scale, 24 / GetParam().scale}));
    EXPECT_EQ(image->pixelWidth(), 60);
}

INSTANTIATE_TEST_SUITE_P(Names, ImageFileName,
                         testing::Values(FileNameCase{"logo.png", 1}, FileNameCase{"logo@2x.png", 2},
                                         FileNameCase{"logo@3x.jpg", 3}, FileNameCase{"logo@2x", 2},
                                         FileNameCase{"logo@2x.large.png", 1}, FileNameCase{"art@2x/logo.png", 1}));

TEST(ImageFile, MissingOrUnreadableFileGivesNoImage) {
    testsupport::TempDir folder;
    writeBytes(folder.file("broken.png"), platform::Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});

    EXPECT_EQ(UIImage::imageWithContentsOfFile(folder.file("absent.png")), nullptr);
    EXPECT_EQ(UIImage::imageWithContentsOfFile(folder.file("broken.png")), nullptr);
    // A directory path also gives null rather than an image.
    EXPECT_EQ(UIImage::imageWithContentsOfFile(folder.path()), nullptr);
}

class NamedImage : public testing::Test {
protected:
    // bundle_ is declared first, so it exists before the body points the bundle at it. The
    // destructor body restores the path before bundle_ goes away.
    NamedImage() : savedResourcePath_(platform::Bundle::main().resourcePath()) {
        platform::Bundle::main().setResourcePath(bundle_.path());
    }
    ~NamedImage() override { platform::Bundle::main().setResourcePath(savedResourcePath_); }

    testsupport::TempDir bundle_;

private:
    std::string savedResourcePath_;
};

TEST_F(NamedImage, PrefersTheDoubleScaleFile) {
    writeBytes(bundle_.file("button.png"), pngBytes(solidRGBA(20, 10, kBlue)));
    writeBytes(bundle_.file("button@2x.png"), pngBytes(solidRGBA(40, 20, kRed)));

    const auto image = UIImage::imageNamed("button");

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 2);
    // The @2x file is 40x20 at scale 2, which gives 20x10 points; the red pixel shows it was read
    // in place of the blue one.
    EXPECT_EQ(image->size(), (Size{20, 10}));
    EXPECT_EQ(image->pixels().at<cv::Vec4b>(0, 0), kRed);
}

TEST_F(NamedImage, FindsAJPEGWhenThereIsNoPNG) {
    writeBytes(bundle_.file("photo.jpg"), jpegBytes(solidRGBA(32, 16, kGreen)));

    const auto image = UIImage::imageNamed("photo");

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->size(), (Size{32, 16}));
}

TEST_F(NamedImage, MissingOrUndecodableNameGivesNoImage) {
    writeBytes(bundle_.file("broken.png"), platform::Bytes{1, 2, 3, 4});

    EXPECT_EQ(UIImage::imageNamed("absent"), nullptr);
    EXPECT_EQ(UIImage::imageNamed("broken"), nullptr);
}

TEST_F(NamedImage, AskingTwiceGivesTheSameDecodedImage) {
    writeBytes(bundle_.file("icon.png"), pngBytes(solidRGBA(8, 8, kRed)));

    const auto first = UIImage::imageNamed("icon");
    // The file is removed and rewritten with different pixels, so getting the same pointer back
    // proves the first decoded image was kept and reused.
    std::filesystem::remove(bundle_.file("icon.png"));
    writeBytes(bundle_.file("icon.png"), pngBytes(solidRGBA(4, 4, kBlue)));
    const auto second = UIImage::imageNamed("icon");

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
}

TEST_F(NamedImage, FileThatFailedToDecodeIsReadAgainNextTime) {
    writeBytes(bundle_.file("late.png"), platform::Bytes{1, 2, 3, 4});
    // A failed decode must not be remembered, so fixing the file afterwards is enough to make the
    // next call succeed.
    ASSERT_EQ(UIImage::imageNamed("late"), nullptr);

    writeBytes(bundle_.file("late.png"), pngBytes(solidRGBA(6, 6, kGreen)));

    EXPECT_NE(UIImage::imageNamed("late"), nullptr);
}

// Eight threads ask for the same name at once. Every result must be the identical pointer, so
// concurrent lookups end up sharing one kept image. Each thread writes only its own slot.
TEST_F(NamedImage, ThreadsAskingAtOnceShareOneImage) {
    writeBytes(bundle_.file("shared.png"), pngBytes(noiseRGBA(64, 64)));
    std::vector<platform::UIImagePtr> results(8);

    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result] { result = UIImage::imageNamed("shared"); });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    ASSERT_NE(results.front(), nullptr);
    for (const auto& result : results) {
        EXPECT_EQ(result, results.front());
    }
}

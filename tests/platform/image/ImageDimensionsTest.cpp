/*
 * Tests declaredImageSize, which reads width and height from an image's header, and UIImage's use
 * of it to refuse images whose pixel count exceeds kMaxImagePixels before decoding them. It checks
 * the header reading on images encoded by OpenCV in six formats, the limit against two sizes, a
 * large PNG fixture that must be refused quickly, and short headers that must give no size. A
 * final JPEG is built so that a reader trusting a false segment length would report the size of a
 * frame other than the one libjpeg decodes.
 */
#include "platform/image/ImageDimensions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/ImageFixtures.h"
#include "platform/image/UIImage.h"
#include "platform/storage/FileSystem.h"

namespace {

using platform::Bytes;

struct FormatCase {
    const char* extension;
};

class DeclaredImageSize : public testing::TestWithParam<FormatCase> {};

TEST_P(DeclaredImageSize, IsReadFromTheHeaderOfEveryDecodableFormat) {
    // Width and height differ, so a swapped pair would fail the checks below.
    const cv::Mat pixels = imagefixtures::noiseRGBA(37, 23);
    cv::Mat bgr;
    // cv::imencode reads channels in BGR order, so the RGBA fixture is converted first.
    cv::cvtColor(pixels, bgr, cv::COLOR_RGBA2BGR);
    std::vector<std::uint8_t> encoded;
    ASSERT_TRUE(cv::imencode(GetParam().extension, bgr, encoded));

    const auto size = platform::declaredImageSize(encoded);

    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 37u);
    EXPECT_EQ(size->height, 23u);
    // The size check must not refuse an ordinary image: the same bytes still decode.
    EXPECT_NE(platform::UIImage::imageWithData(Bytes(encoded.begin(), encoded.end())), nullptr);
}

// Cases are named by the extension without its leading dot, e.g. jpg.
INSTANTIATE_TEST_SUITE_P(Formats, DeclaredImageSize,
                         testing::Values(FormatCase{".jpg"}, FormatCase{".png"}, FormatCase{".bmp"},
                                         FormatCase{".webp"}, FormatCase{".tiff"}, FormatCase{".ppm"}),
                         [](const auto& info) { return std::string(info.param.extension + 1); });

TEST(DeclaredImageSize, LetsTheLargestPhonePhotosPass) {
    // The limit lies between 16320 x 12240 = 199,756,800 pixels, which must pass, and 16384 x
    // 16384 = 268,435,456, which must not.
    EXPECT_LE(std::uint64_t{16320} * 12240, platform::kMaxImagePixels);
    EXPECT_GT(std::uint64_t{16384} * 16384, platform::kMaxImagePixels);
}

TEST(ImageDecoding, APictureOfTooManyPixelsIsRefusedBeforeItIsDecoded) {
    // 33 kB on disk, 1 GB as RGBA pixels.
    const char* resources = std::getenv("VELORIN_TEST_RESOURCES");
    ASSERT_NE(resources, nullptr);
    // The fixture is in tests/fixtures, one level above the resources directory named by the
    // environment variable.
    const std::string path = std::string(resources) + "/../tests/fixtures/black-16384x16384.png";
    const auto bytes = platform::readFile(path);
    ASSERT_TRUE(bytes);
    // Its header declares 16384 x 16384, over the limit, so a null below comes from the size check
    // and not from a damaged file.
    ASSERT_EQ(platform::declaredImageSize(*bytes)->pixels(), std::uint64_t{16384} * 16384);
    const auto started = std::chrono::steady_clock::now();

    EXPECT_EQ(platform::UIImage::imageWithData(*bytes), nullptr);
    EXPECT_EQ(platform::UIImage::imageWithContentsOfFile(path), nullptr);

    // Both loads together must finish within half a second, a bound a full decode of that many
    // pixels is not expected to meet.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.5);
}

TEST(DeclaredImageSize, HeadersCutShortOrOfNoSizeGiveNothing) {
    const std::vector<Bytes> headers = {
        {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x00, 0x00, 0x10},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0},
        {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0x80, 1, 0, 0, 0},
        {'P', '6', ' ', '1', '2'},
        {'I', 'I', '*', 0, 0xFF, 0xFF, 0xFF, 0x7F},
    };
    // Each header is cut short or declares no usable size; its length is printed to show which one
    // failed.
    for (const Bytes& header : headers) {
        EXPECT_EQ(platform::declaredImageSize(header), std::nullopt) << header.size();
    }
}

// libjpeg takes a stuffed zero where a marker belongs for stray bytes and reads on byte by byte, so
// a length read after it could hide the frame that libjpeg decodes behind a smaller one.
TEST(DeclaredImageSize, IsNeverASizeLibjpegDoesNotDecode) {
    const auto frameOf = [](int width, int height) {
        std::vector<std::uint8_t> encoded;
        cv::imencode(".jpg", cv::Mat(height, width, CV_8UC3, cv::Scalar::all(128)), encoded);
        // Drops the two-byte start-of-image marker so the frame can follow other bytes.
        return Bytes(encoded.begin() + 2, encoded.end());
    };
    const Bytes decodedFrame = frameOf(64, 48);
    // Segment length counts its own two length bytes, so a reader trusting it jumps over the whole
    // 64 x 48 frame and lands on the 8 x 8 one.
    const std::size_t skipped = decodedFrame.size() + 2;
    // Start of image, then 0xFF followed by a stuffed zero where a marker belongs, then the
    // two-byte length, high byte first.
    Bytes bytes = {0xFF, 0xD8, 0xFF, 0x00, std::uint8_t(skipped >> 8), std::uint8_t(skipped & 0xFF)};
    bytes.insert(bytes.end(), decodedFrame.begin(), decodedFrame.end());
    const Bytes shownFrame = frameOf(8, 8);
    bytes.insert(bytes.end(), shownFrame.begin(), shownFrame.end());
    // libjpeg, through OpenCV, decodes the 64 x 48 frame, which makes that the only size allowed
    // below.
    ASSERT_EQ(cv::imdecode(bytes, cv::IMREAD_COLOR).size(), cv::Size(64, 48));

    const auto size = platform::declaredImageSize(bytes);
    // Reporting no size is acceptable; reporting the 8 x 8 frame's size is not.
    EXPECT_TRUE(!size || (size->width == 64 && size->height == 48)) << size->width << " x " << size->height;
    const auto image = platform::UIImage::imageWithData(bytes);
    EXPECT_TRUE(!image || image->pixels().size() == cv::Size(64, 48)) << image->pixels().size();
}

}  // namespace

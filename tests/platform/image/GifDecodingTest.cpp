/*
 * Tests GIF decoding through UIImage::imageWithData by building GIF bytes with giflib's encoder
 * from a list of pictures and comparing every decoded RGBA pixel with the expected one. The cases
 * cover the screen colour table, a transparent index, a picture offset inside a larger screen,
 * interlaced row order, a picture's own colour table, and an animation of which only the first
 * picture is shown. Further tests hand the decoder a file cut in half, a screen declared too
 * large, and a file without any colour table, each of which must give no image.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "platform/image/UIImage.h"

using platform::Bytes;
using platform::UIImage;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// One picture of a GIF: where it lies on the screen and its colour indices, row by row from the top.
struct GifPicture {
    // Offset of the picture inside the screen; screen pixels the picture does not cover decode as
    // clear.
    int left = 0;
    int top = 0;
    // Columns per row; the height is the number of rows.
    int width = 0;
    std::vector<std::vector<std::uint8_t>> rows;
    bool interlaced = false;
    // When set, a graphics control extension marking this index as transparent is written just
    // before the picture.
    std::optional<int> transparentIndex;
    // Empty means the picture uses the screen's colour table.
    std::vector<Rgb> localColours;
};

// Copies the colours into giflib entries and builds a colour map from them; the map belongs to the
// caller, who frees it with GifFreeMapObject.
ColorMapObject* colourMap(const std::vector<Rgb>& colours) {
    std::vector<GifColorType> entries;
    for (const Rgb& colour : colours) {
        entries.push_back(GifColorType{colour[0], colour[1], colour[2]});
    }
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

// Output callback for EGifOpen: gif->UserData is the Bytes passed to EGifOpen, and returning count
// tells giflib every byte was taken.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto& out = *static_cast<Bytes*>(gif->UserData);
    out.insert(out.end(), bytes, bytes + count);
    return count;
}

// A GIF written by giflib itself, so the decoder reads what another program writes.
Bytes gifBytes(int screenWidth, int screenHeight, const std::vector<Rgb>& screenColours,
               const std::vector<GifPicture>& pictures) {
    Bytes bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &error);
    // true selects the 89a version, the one the graphics control extension belongs to.
    EGifSetGifVersion(gif, true);
    ColorMapObject* screenMap = colourMap(screenColours);
    // 8 is the colour resolution and 0 the background colour index.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, screenMap);
    for (const GifPicture& picture : pictures) {
        if (picture.transparentIndex) {
            // Unspecified disposal, no user input, zero delay, then the transparent index.
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, *picture.transparentIndex};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension);
        }
        ColorMapObject* localMap = picture.localColours.empty() ? nullptr : colourMap(picture.localColours);
        const int height = static_cast<int>(picture.rows.size());
        EGifPutImageDesc(gif, picture.left, picture.top, picture.width, height, picture.interlaced, localMap);
        std::vector<int> order;
        if (picture.interlaced) {
            // Interlaced rows are written in four passes: every 8th from 0, every 8th from 4,
            // every 4th from 2, then every 2nd from 1. For the 10-row Interlaced case that gives
            // rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9, which the decoder must put back in order.
            for (const auto& [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
                for (int row = first; row < height; row += step) {
                    order.push_back(row);
                }
            }
        } else {
            for (int row = 0; row < height; ++row) {
                order.push_back(row);
            }
        }
        for (const int row : order) {
            // Copied because EGifPutLine takes a pointer to non-const pixels.
            std::vector<GifPixelType> line(picture.rows[static_cast<std::size_t>(row)]);
            EGifPutLine(gif, line.data(), picture.width);
        }
        GifFreeMapObject(localMap);
    }
    // Closing writes the end of the file and frees gif, so bytes is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(screenMap);
    return bytes;
}

// Screen colour indices 0 to 3 are red, green, blue and white, matching kRed to kWhite below;
// kClear is what uncovered and transparent pixels decode to.
const std::vector<Rgb> kScreenColours{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const cv::Vec4b kRed{255, 0, 0, 255};
const cv::Vec4b kGreen{0, 255, 0, 255};
const cv::Vec4b kBlue{0, 0, 255, 255};
const cv::Vec4b kWhite{255, 255, 255, 255};
const cv::Vec4b kClear{0, 0, 0, 0};

struct GifCase {
    const char* name;
    int screenWidth;
    int screenHeight;
    std::vector<GifPicture> pictures;
    // The decoded pixels, row by row.
    std::vector<std::vector<cv::Vec4b>> expected;
};

class GifDecoding : public testing::TestWithParam<GifCase> {};

TEST_P(GifDecoding, GivesTheFirstPictureOnItsScreenAsRGBA) {
    const GifCase& c = GetParam();
    // The image must have the screen's size, not the first picture's.
    const auto image = UIImage::imageWithData(gifBytes(c.screenWidth, c.screenHeight, kScreenColours, c.pictures));

    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->pixels().cols, c.screenWidth);
    ASSERT_EQ(image->pixels().rows, c.screenHeight);
    for (int y = 0; y < c.screenHeight; ++y) {
        for (int x = 0; x < c.screenWidth; ++x) {
            EXPECT_EQ(image->pixels().at<cv::Vec4b>(y, x), c.expected[y][x]) << "at " << x << "," << y;
        }
    }
}

// In TransparentColour index 1 turns clear while index 2 stays blue; PictureSmallerThanItsScreen
// places a 2 x 1 picture at (1, 1) of a 3 x 2 screen, leaving four pixels clear; in OwnColours the
// local table makes index 0 blue and index 1 red, overriding the screen colours.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GifDecoding,
    testing::Values(
        GifCase{"ScreenColours", 3, 2, {GifPicture{0, 0, 3, {{0, 1, 2}, {3, 2, 1}}}},
                {{kRed, kGreen, kBlue}, {kWhite, kBlue, kGreen}}},
        GifCase{"TransparentColour", 2, 1, {GifPicture{0, 0, 2, {{1, 2}}, false, 1}}, {{kClear, kBlue}}},
        GifCase{"PictureSmallerThanItsScreen", 3, 2, {GifPicture{1, 1, 2, {{2, 3}}}},
                {{kClear, kClear, kClear}, {kClear, kBlue, kWhite}}},
        GifCase{"Interlaced", 1, 10, {GifPicture{0, 0, 1, {{0}, {1}, {2}, {3}, {0}, {1}, {2}, {3}, {0}, {1}}, true}},
                {{kRed}, {kGreen}, {kBlue}, {kWhite}, {kRed}, {kGreen}, {kBlue}, {kWhite}, {kRed}, {kGreen}}},
        GifCase{"OwnColours", 2, 1, {GifPicture{0, 0, 2, {{0, 1}}, false, std::nullopt, {{0, 0, 255}, {255, 0, 0}}}},
                {{kBlue, kRed}}},
        GifCase{"AnimationGivesItsFirstPicture", 2, 1,
                {GifPicture{0, 0, 2, {{0, 0}}}, GifPicture{0, 0, 2, {{2, 2}}}}, {{kRed, kRed}}}),
    [](const testing::TestParamInfo<GifCase>& info) { return std::string(info.param.name); });

TEST(GifDecoding, CutShortInItsPixelsGivesNoImage) {
    // i * 7 % 4 cycles through 0, 3, 2, 1, so each row mixes all four colours instead of repeating
    // one index.
    std::vector<std::uint8_t> row(64);
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = static_cast<std::uint8_t>(i * 7 % 4);
    }
    Bytes whole = gifBytes(64, 64, kScreenColours, {GifPicture{0, 0, 64, std::vector(64, row)}});
    // The whole file must decode first, so the null below comes from the truncation alone.
    ASSERT_NE(UIImage::imageWithData(whole), nullptr);

    whole.resize(whole.size() / 2);
    EXPECT_EQ(UIImage::imageWithData(whole), nullptr);
}

TEST(GifDecoding, AScreenOfTooManyPixelsIsRefusedBeforeAnyIsRead) {
    // Header, a 65535 x 65535 screen without colours, then a 1 x 1 picture.
    const Bytes bytes{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0, 0,
                      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    EXPECT_EQ(UIImage::imageWithData(bytes), nullptr);
}

// With no colour table anywhere, indices have no colours to map to, and decoding must give no
// image rather than invent colours.
TEST(GifDecoding, WithoutAnyColoursGivesNoImage) {
    const Bytes bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x00, 0, 0,
                      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    EXPECT_EQ(UIImage::imageWithData(bytes), nullptr);
}

}  // namespace

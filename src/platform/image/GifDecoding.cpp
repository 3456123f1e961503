/*
 * Decodes only the first picture of a GIF held in memory into an RGBA OpenCV matrix the size of
 * the logical screen. giflib reads the bytes through readBytes from a Reader cursor passed as user
 * data, and a unique_ptr closes the file on every return. decodeGifRGBA walks the records in
 * order: extensions update the transparent index, the first image descriptor is drawn onto the
 * transparent screen and ends decoding, and any other record, a failure or the end of the records
 * yields an empty matrix.
 */
#include "platform/image/GifDecoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <gif_lib.h>

#include "platform/image/ImageDimensions.h"

namespace platform {
namespace {

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* into, int wanted) {
    auto& reader = *static_cast<Reader*>(gif->UserData);
    // Copies at most what is left after the cursor, counting a negative request as zero; near the
    // end it returns fewer bytes than were asked for.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)), reader.bytes.size() - reader.at);
    std::memcpy(into, reader.bytes.data() + reader.at, count);
    reader.at += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// The transparent colour that a graphic control extension names for the picture after it.
bool readExtension(GifFileType* gif, int& transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
        return false;
    }
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control{};
        // block[0] is the sub-block's length, with the control data after it; a block that fails
        // to convert leaves the earlier transparent index in place.
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparentIndex = control.TransparentColor;
        }
    }
    // The remaining sub-blocks must still be read, until the library hands back null, so that the
    // next record type is read from the right place.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
            return false;
        }
    }
    return true;
}

// The frame's rows in the order the file stores them: interlaced ones in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int row = 0; row < height; ++row) {
            rows.push_back(row);
        }
        return rows;
    }
    // For a height of 10 the passes give rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9.
    for (const auto& [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int row = first; row < height; row += step) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool readFirstPicture(GifFileType* gif, int transparentIndex, cv::Mat& screen) {
    if (DGifGetImageDesc(gif) != GIF_OK) {
        return false;
    }
    const GifImageDesc& frame = gif->Image;
    // A local colour map wins over the global one; with neither, the frame cannot be coloured and
    // is refused.
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        PixelSize{static_cast<std::uint32_t>(frame.Width), static_cast<std::uint32_t>(frame.Height)}.pixels() >
            kMaxImagePixels) {
        return false;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (const int row : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) {
            return false;
        }
        const int y = frame.Top + row;
        // Rows and columns beyond the screen are still read from the file, keeping the stream in
        // step, but are not drawn.
        if (y >= screen.rows) {
            continue;
        }
        auto* out = screen.ptr<cv::Vec4b>(y);
        for (int column = 0; column < frame.Width && frame.Left + column < screen.cols; ++column) {
            const int index = line[static_cast<std::size_t>(column)];
            // Transparent and out-of-map indices leave the screen's pixel at its starting all-zero
            // value, so it stays fully transparent.
            if (index == transparentIndex || index >= colours->ColorCount) {
                continue;
            }
            const GifColorType& colour = colours->Colors[index];
            // The channels are stored in red, green, blue, alpha order, not in OpenCV's usual
            // blue-first order.
            out[frame.Left + column] = cv::Vec4b(colour.Red, colour.Green, colour.Blue, 255);
        }
    }
    return true;
}

}  // namespace

cv::Mat decodeGifRGBA(std::span<const std::uint8_t> gif) {
    Reader reader{gif};
    int error = 0;
    const GifFile file(DGifOpen(&reader, readBytes, &error));
    if (!file || file->SWidth <= 0 || file->SHeight <= 0 ||
        PixelSize{static_cast<std::uint32_t>(file->SWidth), static_cast<std::uint32_t>(file->SHeight)}.pixels() >
            kMaxImagePixels) {
        return {};
    }
    cv::Mat screen(file->SHeight, file->SWidth, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    int transparentIndex = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(file.get(), &record) == GIF_OK) {
        if (record == EXTENSION_RECORD_TYPE) {
            if (!readExtension(file.get(), transparentIndex)) {
                return {};
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            // Only the first picture is ever decoded; a failure part way through gives an empty
            // matrix rather than a partly drawn one.
            return readFirstPicture(file.get(), transparentIndex, screen) ? screen : cv::Mat();
        } else {
            return {};
        }
    }
    // Reached when the records end or fail before any picture.
    return {};
}

}  // namespace platform

#include "platform/image/JpegCodec.h"

#include <cstddef>
#include <memory>

#include <opencv2/core/utility.hpp>
#include <turbojpeg.h>

#include "platform/image/ImageDimensions.h"
#include "platform/image/ImageHeaderReading.h"
#include "platform/image/ImageOrientation.h"

namespace platform {
namespace {

struct HandleDestroyer {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, HandleDestroyer>;

// A file cut short or with a damaged scan decodes with a warning, and its picture is kept.
bool decoded(tjhandle handle, int result) {
    return result == 0 || tjGetErrorCode(handle) == TJERR_WARNING;
}

// libjpeg gives Adobe's inverted CMYK; each ink darkens by the key.
cv::Mat rgbaOfInvertedCmyk(const cv::Mat& cmyk) {
    cv::Mat rgba(cmyk.size(), CV_8UC4);
    for (int y = 0; y < cmyk.rows; ++y) {
        const cv::Vec4b* from = cmyk.ptr<cv::Vec4b>(y);
        cv::Vec4b* to = rgba.ptr<cv::Vec4b>(y);
        for (int x = 0; x < cmyk.cols; ++x) {
            const int key = from[x][3];
            for (int channel = 0; channel < 3; ++channel) {
                to[x][channel] = static_cast<uchar>(key - (((255 - from[x][channel]) * key) >> 8));
            }
            to[x][3] = 255;
        }
    }
    return rgba;
}

// CMYK and YCCK files have four components in their frame header (libjpeg-turbo cannot give
// those as RGB).
bool holdsInks(std::span<const std::uint8_t> jpeg) {
    const std::optional<JpegSegment> frame = jpegFrameHeader(jpeg);
    return frame && frame->payload.size() >= 6 && frame->payload[5] == 4;
}

// Each 4 KiB page of fresh memory costs its first writer a page fault: for a 12-megapixel photo,
// more time than the decoding itself takes on its one thread. Large pictures have their pages
// touched side by side first.
void touchPagesSideBySide(cv::Mat& pixels) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kSideBySideFrom = 4u << 20;
    const std::size_t bytes = pixels.total() * pixels.elemSize();
    if (bytes < kSideBySideFrom || !pixels.isContinuous()) {
        return;
    }
    cv::parallel_for_(cv::Range(0, static_cast<int>((bytes + kPage - 1) / kPage)), [&pixels](const cv::Range& pages) {
        for (int page = pages.start; page < pages.end; ++page) {
            pixels.data[static_cast<std::size_t>(page) * kPage] = 0;
        }
    });
}

// The size is the caller's, read from the same frame header as libjpeg reads it.
cv::Mat decodedPixels(tjhandle handle, std::span<const std::uint8_t> jpeg, PixelSize size, int reduction) {
    const tjscalingfactor factor{1, reduction};
    const bool inks = holdsInks(jpeg);
    cv::Mat pixels(TJSCALED(static_cast<int>(size.height), factor), TJSCALED(static_cast<int>(size.width), factor),
                   CV_8UC4);
    touchPagesSideBySide(pixels);
    const int result = tjDecompress2(handle, jpeg.data(), jpeg.size(), pixels.data, pixels.cols,
                                     static_cast<int>(pixels.step), pixels.rows, inks ? TJPF_CMYK : TJPF_RGBA,
                                     TJFLAG_LIMITSCANS);
    if (!decoded(handle, result)) {
        return {};
    }
    return inks ? rgbaOfInvertedCmyk(pixels) : pixels;
}

}  // namespace

cv::Mat decodeJpegRGBA(std::span<const std::uint8_t> jpeg, int reduction) {
    if (reduction != 1 && reduction != 2 && reduction != 4 && reduction != 8) {
        return {};
    }
    const std::optional<PixelSize> size = declaredImageSize(jpeg);
    if (!size || size->pixels() > kMaxImagePixels) {
        return {};
    }
    const TurboHandle handle(tjInitDecompress());
    if (!handle) {
        return {};
    }
    const cv::Mat pixels = decodedPixels(handle.get(), jpeg, *size, reduction);
    return pixels.empty() ? pixels : pixelsDrawnUpright(pixels, jpegExifOrientation(jpeg));
}

std::optional<Bytes> encodeJpeg(const cv::Mat& pixels, PixelOrder order, int quality) {
    const int type = order == PixelOrder::BGR ? CV_8UC3 : CV_8UC4;
    if (pixels.empty() || pixels.type() != type || quality < 0 || quality > 100) {
        return std::nullopt;
    }
    const TurboHandle handle(tjInitCompress());
    if (!handle) {
        return std::nullopt;
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle.get(), pixels.data, pixels.cols, static_cast<int>(pixels.step), pixels.rows,
                                   order == PixelOrder::BGR ? TJPF_BGR : TJPF_RGBX, &jpeg, &size, TJSAMP_420, quality,
                                   TJFLAG_ACCURATEDCT);
    std::optional<Bytes> bytes;
    if (result == 0) {
        bytes = Bytes(jpeg, jpeg + size);
    }
    tjFree(jpeg);
    return bytes;
}

}  // namespace platform

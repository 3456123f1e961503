/*
 * Finds a QR code in a chosen part of an 8-bit grey picture. The area, given as fractions of the
 * picture, becomes a pixel rectangle, and that sub-picture is handed to a reader function looked
 * up in a module loaded on first use. The corners the reader reports are relative to the
 * sub-picture, so they are shifted back and turned into fractions of the whole picture.
 */
#include "platform/camera/QRCodeDecoder.h"

#include <algorithm>
#include <cmath>

#include "modules/QRCodeReaderModule.h"
#include "platform/runtime/LoadableModule.h"

namespace platform {
namespace {

// The pixels the area covers, made whole outwards and cut to the picture.
cv::Rect pixelsOf(const Rect& area, cv::Size picture) {
    // Infinite or NaN bounds give an empty rectangle, which the caller treats as an area without
    // pixels.
    if (!std::isfinite(area.minX()) || !std::isfinite(area.minY()) || !std::isfinite(area.maxX()) ||
        !std::isfinite(area.maxY())) {
        return {};
    }
    const auto clamped = [](double value, int limit) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    // Left and top round down and right and bottom round up, so a partly covered pixel is
    // included. For example, x from 0.1 to 0.5 on a width of 101 gives left 10, right 51 and width
    // 41.
    const int left = clamped(std::floor(area.minX() * picture.width), picture.width);
    const int top = clamped(std::floor(area.minY() * picture.height), picture.height);
    const int right = clamped(std::ceil(area.maxX() * picture.width), picture.width);
    const int bottom = clamped(std::ceil(area.maxY() * picture.height), picture.height);
    // An inverted area gives width or height 0, not a negative value.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

std::optional<DecodedQRCode> decodeQRCode(const cv::Mat& grey, Rect area) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return std::nullopt;
    }
    const cv::Rect pixels = pixelsOf(area, grey.size());
    if (pixels.empty()) {
        return std::nullopt;
    }
    // Both statics are set up once, on the first call, and C++ makes that initialisation
    // thread-safe. If the function cannot be found, read stays null and every later call returns
    // nothing.
    static LoadableModule zxing(VELORIN_QR_CODE_READER_MODULE, "read QR codes");
    static auto* const read = zxing.function<decltype(velorinReadQRCode)>("velorinReadQRCode");
    // grey(pixels) is a view into the same pixels, and its rows are not contiguous. This is why
    // the row stride step[0] is passed rather than the width.
    const cv::Mat part = grey(pixels);
    QRCodeReading reading;
    if (read == nullptr || !read(part.data, part.cols, part.rows, static_cast<int>(part.step[0]), &reading)) {
        return std::nullopt;
    }
    // The reading is shifted by the rectangle's origin and divided by the full size. For example,
    // pixels.x 100 plus reading.left 20 on a width of 640 gives 120 / 640 = 0.1875.
    const double width = grey.cols;
    const double height = grey.rows;
    return DecodedQRCode{reading.text,
                         Rect((pixels.x + reading.left) / width, (pixels.y + reading.top) / height,
                              std::max(0, reading.right - reading.left) / width,
                              std::max(0, reading.bottom - reading.top) / height)};
}

}  // namespace platform

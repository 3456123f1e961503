/*
 * Finds a JPEG's EXIF orientation by walking its header segments to the first Exif APP1 and
 * reading tag 274 from the TIFF directory inside, maps that value to a UIImageOrientation, and
 * turns stored pixels upright with OpenCV's rotate, flip and transpose. Each helper writes into a
 * new matrix, leaving its input as it was.
 */
#include "platform/image/ImageOrientation.h"

#include <opencv2/core.hpp>

#include "platform/image/ImageHeaderReading.h"

namespace platform {
namespace {

cv::Mat rotated(const cv::Mat& pixels, cv::RotateFlags rotation) {
    cv::Mat result;
    cv::rotate(pixels, result, rotation);
    return result;
}

// Flip codes as cv::flip takes them: 1 mirrors left to right, 0 top to bottom, -1 both.
cv::Mat flipped(const cv::Mat& pixels, int flipCode) {
    cv::Mat result;
    cv::flip(pixels, result, flipCode);
    return result;
}

cv::Mat transposed(const cv::Mat& pixels) {
    cv::Mat result;
    cv::transpose(pixels, result);
    return result;
}

// Value 1 and any value outside 2 to 8 come out as Up.
UIImageOrientation orientationOfExifValue(std::uint32_t value) {
    switch (value) {
    case 2:
        return UIImageOrientation::UpMirrored;
    case 3:
        return UIImageOrientation::Down;
    case 4:
        return UIImageOrientation::DownMirrored;
    case 5:
        return UIImageOrientation::LeftMirrored;
    case 6:
        return UIImageOrientation::Right;
    case 7:
        return UIImageOrientation::RightMirrored;
    case 8:
        return UIImageOrientation::Left;
    default:
        return UIImageOrientation::Up;
    }
}

}  // namespace

UIImageOrientation jpegExifOrientation(std::span<const std::uint8_t> jpeg) {
    constexpr unsigned app1 = 0xE1;
    constexpr std::uint16_t orientationTag = 274;
    constexpr std::string_view exifMark("Exif\0\0", 6);
    std::optional<std::uint32_t> value;
    forEachJpegHeaderSegment(jpeg, [&](const JpegSegment& segment) {
        const bool exif = segment.marker == app1 && startsWith(segment.payload, exifMark);
        if (exif) {
            // TIFF offsets in EXIF count from the byte after the six-byte mark, hence the subspan.
            value = firstTiffDirectoryNumber(segment.payload.subspan(exifMark.size()), orientationTag);
        }
        // The walk stops at the first Exif segment even when its tag is missing, leaving value
        // empty and so Up.
        return exif;
    });
    return orientationOfExifValue(value.value_or(1));
}

bool swapsWidthAndHeight(UIImageOrientation orientation) {
    switch (orientation) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
        return true;
    case UIImageOrientation::Up:
    case UIImageOrientation::Down:
    case UIImageOrientation::UpMirrored:
    case UIImageOrientation::DownMirrored:
        return false;
    }
    return false;
}

cv::Mat pixelsDrawnUpright(const cv::Mat& pixels, UIImageOrientation orientation) {
    switch (orientation) {
    case UIImageOrientation::Up:
        return pixels;
    case UIImageOrientation::Down:
        return rotated(pixels, cv::ROTATE_180);
    case UIImageOrientation::Left:
        return rotated(pixels, cv::ROTATE_90_COUNTERCLOCKWISE);
    case UIImageOrientation::Right:
        return rotated(pixels, cv::ROTATE_90_CLOCKWISE);
    case UIImageOrientation::UpMirrored:
        return flipped(pixels, 1);
    case UIImageOrientation::DownMirrored:
        return flipped(pixels, 0);
    case UIImageOrientation::LeftMirrored:
        // A transpose mirrors across the main diagonal, and a transpose flipped both ways mirrors
        // across the other; like the two quarter turns, both make a stored 4000 x 3000 picture
        // 3000 x 4000, as swapsWidthAndHeight says.
        return transposed(pixels);
    case UIImageOrientation::RightMirrored:
        return flipped(transposed(pixels), -1);
    }
    return pixels;
}

}  // namespace platform

/*
 * Builds image bytes for decoder tests: RGBA pixel buffers made with OpenCV, and PNG and JPEG
 * encodings of them. It also assembles PNG files chunk by chunk with zlib for layouts OpenCV won't
 * write, and inserts an EXIF orientation into JPEGs. handMadePng relies on appendBigEndian and
 * appendChunk to lay out each chunk's length, type, data and CRC. A file writer and a tolerance
 * comparison round it out.
 */
#include "support/ImageFixtures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <zlib.h>

namespace imagefixtures {

cv::Mat solidRGBA(int width, int height, cv::Vec4b colour) {
    // The Scalar keeps the four channels in the given order, so a colour such as kRed is stored as
    // R, G, B, A.
    return cv::Mat(height, width, CV_8UC4, cv::Scalar(colour[0], colour[1], colour[2], colour[3]));
}

cv::Mat leftAndRightRGBA(int width, int height, cv::Vec4b left, cv::Vec4b right) {
    cv::Mat pixels = solidRGBA(width, height, left);
    // The right half starts at width / 2: width 33 gives 16 left columns and 17 right ones.
    pixels(cv::Rect(width / 2, 0, width - width / 2, height)).setTo(cv::Scalar(right[0], right[1], right[2], right[3]));
    return pixels;
}

cv::Mat noiseRGBA(int width, int height) {
    cv::Mat pixels(height, width, CV_8UC4);
    // The fixed seed makes every run produce the same pixels; the upper bound 256 is exclusive, so
    // every byte value from 0 to 255 can appear.
    cv::RNG(20240611).fill(pixels, cv::RNG::UNIFORM, 0, 256);
    return pixels;
}

platform::Bytes pngBytes(const cv::Mat& rgba) {
    cv::Mat bgra;
    // OpenCV encoders take channels in BGR order, so the RGBA buffer is swapped first to keep the
    // colours right in the file.
    cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
    platform::Bytes bytes;
    cv::imencode(".png", bgra, bytes);
    return bytes;
}

platform::Bytes jpegBytes(const cv::Mat& rgba) {
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    platform::Bytes bytes;
    // Alpha is dropped since JPEG has no alpha channel.
    cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, 95});
    return bytes;
}

namespace {

void appendBigEndian(platform::Bytes& bytes, std::uint32_t value) {
    // Most significant byte first: 0x0000000D appends 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendChunk(platform::Bytes& png, const char* type, const platform::Bytes& data) {
    // The length counts the data only, not the type or the CRC.
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    platform::Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    // The CRC covers the four type bytes and the data, which is why they are joined into one
    // buffer first.
    appendBigEndian(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Samples per pixel for a PNG colour type: 3 for type 2, 2 for type 4, 4 for type 6; grey and
// palette indices take one.
int channelsOf(int colourType) {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

}  // namespace

platform::Bytes handMadePng(PngLayout layout, const platform::Bytes& rows, const platform::Bytes& palette,
                            const platform::Bytes& transparency) {
    // Bits per row rounded up to whole bytes: width 10 of one-bit grey is (10 + 7) / 8 = 2 bytes,
    // and width 3 RGB at 8 bits is 9; rows must hold height times this many bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(layout.width) * channelsOf(layout.colourType) *
                                      static_cast<std::size_t>(layout.bitDepth) + 7) / 8;
    platform::Bytes filtered;
    for (int y = 0; y < layout.height; ++y) {
        // Each scanline starts with filter byte 0, so the raw samples follow unchanged.
        filtered.push_back(0);
        const auto row = rows.begin() + static_cast<long>(y * rowBytes);
        filtered.insert(filtered.end(), row, row + static_cast<long>(rowBytes));
    }
    // compressBound gives an upper size; the buffer is then trimmed to the size compress reports.
    uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
    platform::Bytes compressed(compressedSize);
    compress(compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(filtered.size()));
    compressed.resize(compressedSize);

    platform::Bytes header;
    appendBigEndian(header, static_cast<std::uint32_t>(layout.width));
    appendBigEndian(header, static_cast<std::uint32_t>(layout.height));
    // The last three header bytes are the compression, filter and interlace methods, all zero.
    header.insert(header.end(), {static_cast<std::uint8_t>(layout.bitDepth), static_cast<std::uint8_t>(layout.colourType),
                                 0, 0, 0});
    platform::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", header);
    // PLTE comes before tRNS and both come before IDAT, the order the PNG format requires.
    if (!palette.empty()) {
        appendChunk(png, "PLTE", palette);
    }
    if (!transparency.empty()) {
        appendChunk(png, "tRNS", transparency);
    }
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

platform::Bytes withExifOrientation(const platform::Bytes& jpeg, std::uint16_t orientation) {
    const auto high = static_cast<std::uint8_t>(orientation >> 8);
    const auto low = static_cast<std::uint8_t>(orientation & 0xFF);
    const platform::Bytes app1 = {
        0xFF, 0xE1, 0x00, 0x22,              // APP1, 34 bytes long with these two
        'E', 'x', 'i', 'f', 0x00, 0x00,      // EXIF identifier
        'M', 'M', 0x00, 0x2A,                // big-endian TIFF header
        0x00, 0x00, 0x00, 0x08,              // first directory right after the header
        0x00, 0x01,                          // one entry
        0x01, 0x12, 0x00, 0x03,              // tag Orientation, type SHORT
        0x00, 0x00, 0x00, 0x01,              // one value
        high, low, 0x00, 0x00,               // the value, padded to four bytes
        0x00, 0x00, 0x00, 0x00,              // no further directory
    };
    // The segment goes right after the first two bytes, the JPEG start marker.
    platform::Bytes result(jpeg.begin(), jpeg.begin() + 2);
    result.insert(result.end(), app1.begin(), app1.end());
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

void writeBytes(const std::string& path, const platform::Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so failing to open the file and failing to write both throw.
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool isNear(cv::Vec4b actual, cv::Vec4b expected, int tolerance) {
    for (int channel = 0; channel < 4; ++channel) {
        // Any channel off by more than tolerance fails: with a tolerance of 8, 200 against 208
        // passes and 200 against 209 does not.
        if (std::abs(actual[channel] - expected[channel]) > tolerance) {
            return false;
        }
    }
    return true;
}

}  // namespace imagefixtures

#include "platform/image/PngCodec.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "platform/image/ImageDimensions.h"

namespace platform {
namespace {

// libpng reports a failure by a long jump back to the setjmp of the function that called it: those
// functions keep no object that has a destructor.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    explicit Reading(std::span<const std::uint8_t> png_bytes) : bytes(png_bytes) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
        info = png == nullptr ? nullptr : png_create_info_struct(png);
    }
    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    if (length > reading->bytes.size() - reading->at) {
        png_error(png, "cut short");
    }
    std::memcpy(out, reading->bytes.data() + reading->at, length);
    reading->at += length;
}

// Reads the header and asks for 8-bit RGBA rows; the size the header gives, or 0 x 0 on a failure.
PixelSize readHeader(Reading& reading) {
    if (setjmp(png_jmpbuf(reading.png))) {
        return {};
    }
    png_set_read_fn(reading.png, &reading, readFromMemory);
    png_read_info(reading.png, reading.info);
    png_set_expand(reading.png);
    png_set_scale_16(reading.png);
    png_set_gray_to_rgb(reading.png);
    png_set_filler(reading.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(reading.png);
    png_read_update_info(reading.png, reading.info);
    if (png_get_rowbytes(reading.png, reading.info) != std::size_t{png_get_image_width(reading.png, reading.info)} * 4) {
        return {};
    }
    return {png_get_image_width(reading.png, reading.info), png_get_image_height(reading.png, reading.info)};
}

bool readRows(Reading& reading, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reading.png))) {
        return false;
    }
    png_read_image(reading.png, rows);
    png_read_end(reading.png, nullptr);
    return true;
}

std::vector<png_bytep> rowsOf(cv::Mat& pixels) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.rows));
    for (int y = 0; y < pixels.rows; ++y) {
        rows[static_cast<std::size_t>(y)] = pixels.ptr(y);
    }
    return rows;
}

struct Writing {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Bytes bytes;

    Writing() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
        info = png == nullptr ? nullptr : png_create_info_struct(png);
    }
    ~Writing() { png_destroy_write_struct(&png, &info); }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* writing = static_cast<Writing*>(png_get_io_ptr(png));
    writing->bytes.insert(writing->bytes.end(), data, data + length);
}

void flushNothing(png_structp) {}

bool writeImage(Writing& writing, int width, int height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(writing.png))) {
        return false;
    }
    png_set_write_fn(writing.png, &writing, writeToMemory, flushNothing);
    png_set_IHDR(writing.png, writing.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(writing.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(writing.png, Z_BEST_SPEED);
    png_set_compression_strategy(writing.png, Z_RLE);
    png_write_info(writing.png, writing.info);
    png_write_image(writing.png, rows);
    png_write_end(writing.png, writing.info);
    return true;
}

}  // namespace

cv::Mat decodePngRGBA(std::span<const std::uint8_t> png) {
    const std::optional<PixelSize> declared = declaredImageSize(png);
    if (!declared || declared->pixels() > kMaxImagePixels) {
        return {};
    }
    Reading reading(png);
    if (reading.info == nullptr) {
        return {};
    }
    const PixelSize size = readHeader(reading);
    if (size.pixels() == 0 || size.pixels() > kMaxImagePixels) {
        return {};
    }
    cv::Mat pixels(static_cast<int>(size.height), static_cast<int>(size.width), CV_8UC4);
    std::vector<png_bytep> rows = rowsOf(pixels);
    return readRows(reading, rows.data()) ? pixels : cv::Mat();
}

std::optional<Bytes> encodePngRGBA(const cv::Mat& rgba) {
    if (rgba.empty() || rgba.type() != CV_8UC4) {
        return std::nullopt;
    }
    Writing writing;
    if (writing.info == nullptr) {
        return std::nullopt;
    }
    cv::Mat pixels = rgba;
    std::vector<png_bytep> rows = rowsOf(pixels);
    if (!writeImage(writing, rgba.cols, rgba.rows, rows.data())) {
        return std::nullopt;
    }
    return std::move(writing.bytes);
}

}  // namespace platform

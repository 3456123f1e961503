#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The pixel size an image file declares in its header.
struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// The most pixels a picture may have to be decoded: the 200-megapixel photos of the largest phone
// cameras (16320 x 12240) pass; a picture of 30000 x 30000 (3.6 GB as RGBA) does not.
inline constexpr std::uint64_t kMaxImagePixels = 200ull << 20;

enum class ImageFormat { None, JPEG, PNG, GIF, BMP, WebP, TIFF, PNM };

// The format that the first bytes of an image file name; None for other bytes.
ImageFormat imageFormatOf(std::span<const std::uint8_t> bytes);

// Reads the size from the header of a JPEG, PNG, GIF, BMP, WebP, TIFF or PNM file without decoding a
// pixel, so an oversized picture is refused before any memory is spent on it. Nothing for other
// bytes, for a header cut short and for a size of zero.
std::optional<PixelSize> declaredImageSize(std::span<const std::uint8_t> bytes);

}  // namespace platform

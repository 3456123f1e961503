/*
 * Keeps a baseline JPEG that has a restart marker after every MCU, along with the offset where
 * each MCU's coded data starts. With these, a rectangle of MCUs can be swapped for newly encoded
 * pixels without touching the rest. encode makes such a file through OpenCV, and parse builds the
 * index. patched re-encodes an MCU-aligned area at the stored quality, splices its MCUs into the
 * scan, then parses the new file.
 */
#include "server/McuJpeg.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>

namespace refserver {

namespace {

constexpr unsigned char markerByte = 0xFF;
constexpr unsigned char startOfFrame = 0xC0;  // baseline
constexpr unsigned char startOfScan = 0xDA;
constexpr unsigned char firstRestart = 0xD0;
constexpr unsigned char endOfImage = 0xD9;

unsigned byteAt(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

unsigned bigEndian16(const std::string& bytes, std::size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

bool isOtherFrame(unsigned marker) {
    // Progressive, lossless and arithmetic-coded frames; 0xC4, 0xC8 and 0xCC are no frames.
    return marker > startOfFrame && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

int ceilDiv(int value, int by) { return (value + by - 1) / by; }

}  // namespace

std::optional<McuJpeg> McuJpeg::encode(const cv::Mat& bgr, int quality) {
    if (bgr.empty() || bgr.type() != CV_8UC3) {
        return std::nullopt;
    }
    // With a restart interval of one, the DC prediction resets at every marker, so spliced MCU
    // data decodes the same wherever it lands.
    std::vector<unsigned char> encoded;
    // Huffman tables are the standard ones (no optimising), so an MCU's bytes depend on its
    // pixels alone.
    if (!cv::imencode(".jpg", bgr, encoded,
                      {cv::IMWRITE_JPEG_QUALITY, quality, cv::IMWRITE_JPEG_RST_INTERVAL, 1,
                       cv::IMWRITE_JPEG_OPTIMIZE, 0, cv::IMWRITE_JPEG_PROGRESSIVE, 0})) {
        return std::nullopt;
    }
    auto parsed = parse(std::string(encoded.begin(), encoded.end()));
    if (parsed) {
        parsed->quality_ = quality;
    }
    return parsed;
}

std::optional<McuJpeg> McuJpeg::parse(std::string bytes) {
    McuJpeg jpeg;
    std::size_t at = 2;
    if (bytes.size() < 4 || byteAt(bytes, 0) != markerByte || byteAt(bytes, 1) != 0xD8) {
        return std::nullopt;
    }
    std::size_t scanStart = 0;
    // Walks the marker segments up to the start of scan. A missing FF, a segment that runs past
    // the end or a non-baseline frame ends the parse.
    while (scanStart == 0) {
        if (at + 4 > bytes.size() || byteAt(bytes, at) != markerByte) {
            return std::nullopt;
        }
        const unsigned marker = byteAt(bytes, at + 1);
        const std::size_t length = bigEndian16(bytes, at + 2);
        if (length < 2 || at + 2 + length > bytes.size() || isOtherFrame(marker)) {
            return std::nullopt;
        }
        if (marker == startOfFrame) {
            // Three components need a length of 8 + 3·3 = 17; the component count is the ninth
            // byte after the marker.
            const std::size_t components = length >= 8 ? byteAt(bytes, at + 9) : 0;
            if (components != 3 || length != 8 + 3 * components) {
                return std::nullopt;
            }
            // In the frame header, height comes before width, hence at + 7 for the width and at +
            // 5 for the height.
            jpeg.size_ = cv::Size(int(bigEndian16(bytes, at + 7)), int(bigEndian16(bytes, at + 5)));
            int widest = 1;
            int tallest = 1;
            for (std::size_t component = 0; component < components; ++component) {
                const unsigned sampling = byteAt(bytes, at + 11 + 3 * component);
                widest = std::max(widest, int(sampling >> 4));
                tallest = std::max(tallest, int(sampling & 0x0F));
            }
            // The MCU is 8 pixels times the largest sampling factors; with luma sampled 2 by 2, it
            // is 16 by 16.
            jpeg.mcuSize_ = cv::Size(8 * widest, 8 * tallest);
        } else if (marker == startOfScan) {
            scanStart = at + 2 + length;
        }
        at += 2 + length;
    }
    if (jpeg.size_.empty()) {
        return std::nullopt;
    }
    // A 100 by 50 picture with 16 by 16 MCUs has 7 across and 4 down, 28 in all, counting the edge
    // MCUs as whole ones.
    jpeg.mcusAcross_ = ceilDiv(jpeg.size_.width, jpeg.mcuSize_.width);
    const std::size_t mcuCount =
        std::size_t(jpeg.mcusAcross_) * std::size_t(ceilDiv(jpeg.size_.height, jpeg.mcuSize_.height));
    jpeg.mcuStarts_.reserve(mcuCount);
    jpeg.mcuStarts_.push_back(std::uint32_t(scanStart));
    // Each restart marker ends one MCU, and the next MCU starts after its two bytes. Markers must
    // cycle from D0 to D7: the marker after MCU 0 is D0, and the ninth marker is D0 again. A
    // marker out of turn, or any other marker, refuses the file.
    for (at = scanStart; at + 1 < bytes.size(); ++at) {
        if (byteAt(bytes, at) != markerByte) {
            continue;
        }
        const unsigned next = byteAt(bytes, at + 1);
        if (next == 0x00) {  // a stuffed 0xFF of the coded data
            ++at;
        } else if (next == firstRestart + (jpeg.mcuStarts_.size() - 1) % 8) {
            jpeg.mcuStarts_.push_back(std::uint32_t(at + 2));
            ++at;
        } else if (next == endOfImage) {
            jpeg.scanEnd_ = at;
            break;
        } else {
            return std::nullopt;
        }
    }
    // The index holds 32-bit offsets. A marker count short of the grid means an MCU has no marker
    // of its own.
    if (jpeg.scanEnd_ == 0 || jpeg.mcuStarts_.size() != mcuCount || bytes.size() > UINT32_MAX) {
        return std::nullopt;
    }
    jpeg.bytes_ = std::move(bytes);
    return jpeg;
}

cv::Rect McuJpeg::mcuAligned(cv::Rect area) const {
    area &= cv::Rect(cv::Point(0, 0), size_);
    if (area.empty()) {
        return {};
    }
    // Left and top round down to the grid, right and bottom round up, capped at the picture's
    // edge. With 16 by 16 MCUs in a 100 by 50 picture, (20, 10, 30, 20) becomes (16, 0, 48, 32).
    const int left = area.x / mcuSize_.width * mcuSize_.width;
    const int top = area.y / mcuSize_.height * mcuSize_.height;
    const int right = std::min(size_.width, ceilDiv(area.br().x, mcuSize_.width) * mcuSize_.width);
    const int bottom = std::min(size_.height, ceilDiv(area.br().y, mcuSize_.height) * mcuSize_.height);
    return cv::Rect(left, top, right - left, bottom - top);
}

std::optional<McuJpeg> McuJpeg::patched(cv::Rect area, const cv::Mat& pixels) const {
    auto file = withArea(area, pixels);
    auto parsed = file ? parse(std::move(*file)) : std::nullopt;
    if (parsed) {
        parsed->quality_ = quality_;
    }
    return parsed;
}

std::optional<std::string> McuJpeg::withArea(cv::Rect area, const cv::Mat& pixels) const {
    // An unaligned area is refused rather than widened, so the caller must pass pixels for the
    // whole aligned rectangle.
    if (area.empty() || mcuAligned(area) != area || pixels.size() != area.size()) {
        return std::nullopt;
    }
    const auto patch = encode(pixels, quality_);
    // Different subsampling would give MCUs that do not match the picture's grid.
    if (!patch || patch->mcuSize_ != mcuSize_) {
        return std::nullopt;
    }
    const std::size_t mcuCount = mcuStarts_.size();
    const auto patchData = [&](std::size_t mcu) {
        const std::size_t start = patch->mcuStarts_[mcu];
        // Each patch MCU ends two bytes before the next one starts, which drops the patch's own
        // restart marker. The last one ends at the patch's end marker.
        const std::size_t end = mcu + 1 < patch->mcuStarts_.size() ? patch->mcuStarts_[mcu + 1] - 2 : patch->scanEnd_;
        return std::string_view(patch->bytes_).substr(start, end - start);
    };

    std::string file;
    file.reserve(bytes_.size() + patch->bytes_.size());
    file.append(bytes_, 0, mcuStarts_[0]);
    const std::size_t firstRow = std::size_t(area.y / mcuSize_.height);
    const std::size_t firstColumn = std::size_t(area.x / mcuSize_.width);
    std::size_t copiedTo = 0;
    for (std::size_t row = 0; row < std::size_t(patch->size_.height + mcuSize_.height - 1) / mcuSize_.height;
         ++row) {
        const std::size_t rowStart = (firstRow + row) * std::size_t(mcusAcross_) + firstColumn;
        // Copies the original MCUs between the previous patched row and this one, restart markers
        // included.
        file.append(bytes_, mcuStarts_[copiedTo], mcuStarts_[rowStart] - mcuStarts_[copiedTo]);
        for (std::size_t column = 0; column < std::size_t(patch->mcusAcross_); ++column) {
            const std::size_t mcu = rowStart + column;
            file.append(patchData(row * std::size_t(patch->mcusAcross_) + column));
            if (mcu + 1 < mcuCount) {
                // Markers are numbered by the MCU's place in the whole picture, so the cycle
                // continues across the patch. The picture's last MCU gets no marker, because the
                // end marker follows it.
                file.push_back(char(markerByte));
                file.push_back(char(firstRestart + mcu % 8));
            }
        }
        copiedTo = rowStart + std::size_t(patch->mcusAcross_);
    }
    if (copiedTo < mcuCount) {
        file.append(bytes_, mcuStarts_[copiedTo], scanEnd_ - mcuStarts_[copiedTo]);
    }
    file.push_back(char(markerByte));
    file.push_back(char(endOfImage));
    return file;
}

std::size_t McuJpeg::footprint() const {
    return bytes_.capacity() + mcuStarts_.capacity() * sizeof(std::uint32_t);
}

}  // namespace refserver

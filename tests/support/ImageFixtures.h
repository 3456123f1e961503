#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core/mat.hpp>

#include "platform/values/Value.h"

namespace imagefixtures {

const cv::Vec4b kRed{255, 0, 0, 255};
const cv::Vec4b kGreen{0, 255, 0, 255};
const cv::Vec4b kBlue{0, 0, 255, 255};

cv::Mat solidRGBA(int width, int height, cv::Vec4b colour);
// Left half in one colour, right half in the other; halves on 16-pixel boundaries keep JPEG blocks
// from blending the two.
cv::Mat leftAndRightRGBA(int width, int height, cv::Vec4b left, cv::Vec4b right);
// Random pixels from a fixed seed, the hardest case for a JPEG encoder.
cv::Mat noiseRGBA(int width, int height);

// Encodes RGBA pixels the way another program would have written the file.
platform::Bytes pngBytes(const cv::Mat& rgba);
platform::Bytes jpegBytes(const cv::Mat& rgba);

// A PNG written by hand from its rows of raw samples (each row filled to whole bytes), with PLTE
// and tRNS chunks when given: for the layouts OpenCV does not write (palettes, grey with alpha,
// fewer than 8 bits). Colour types as PNG numbers them: 0 grey, 2 RGB, 3 palette, 4 grey and alpha.
struct PngLayout {
    int colourType;
    int bitDepth;
    int width;
    int height;
};
platform::Bytes handMadePng(PngLayout layout, const platform::Bytes& rows, const platform::Bytes& palette = {},
                            const platform::Bytes& transparency = {});

// The JPEG with an APP1 segment right after its start marker whose EXIF data holds only an
// orientation tag (1 to 8).
platform::Bytes withExifOrientation(const platform::Bytes& jpeg, std::uint16_t orientation);

void writeBytes(const std::string& path, const platform::Bytes& bytes);

// Per-channel distance, for pixels that went through a lossy encoder.
bool isNear(cv::Vec4b actual, cv::Vec4b expected, int tolerance = 8);

}  // namespace imagefixtures

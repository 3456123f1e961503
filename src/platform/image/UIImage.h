#pragma once

#include <memory>
#include <optional>
#include <string>

#include <opencv2/core/mat.hpp>

#include "platform/geometry/Geometry.h"
#include "platform/values/Value.h"

namespace platform {

// How the stored pixels must be turned to be seen upright, with the same meaning as the EXIF
// orientation values 1 to 8 (Up = 1, UpMirrored = 2, Down = 3, DownMirrored = 4, LeftMirrored = 5,
// Right = 6, RightMirrored = 7, Left = 8): a Right image is shown rotated a quarter turn clockwise.
enum class UIImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class UIImage;
using UIImagePtr = std::shared_ptr<const UIImage>;

// An immutable bitmap: 8-bit RGBA pixels, the number of pixels per point, and an orientation flag.
// Decoded images are upright (a JPEG's EXIF orientation is applied to the pixels while decoding)
// and carry the Up flag; only imageWithPixels makes images with another flag.
class UIImage {
public:
    // Nothing when the bytes are empty or no decoder understands them. A scale that is not a
    // positive number counts as 1.
    static UIImagePtr imageWithData(const Bytes& data, double scale = 1);
    // The scale is 2 when the file's name (without its extension) ends with "@2x", 3 for "@3x".
    static UIImagePtr imageWithContentsOfFile(const std::string& path);
    // An image of the main bundle (see Bundle::pathForImageNamed). Decoded once per path and kept
    // for the life of the process, as screens ask for the same images over and over.
    static UIImagePtr imageNamed(const std::string& name);
    // Copies 8-bit RGBA pixels, or 8-bit RGB pixels which get an opaque alpha; nothing for an empty
    // matrix or any other pixel type.
    static UIImagePtr imageWithPixels(const cv::Mat& pixels, double scale = 1,
                                      UIImageOrientation orientation = UIImageOrientation::Up);
    // Takes continuous 8-bit RGBA pixels over as they are, without copying them (for pictures made
    // many times a second): nothing may write to the matrix afterwards. Nothing for other pixels.
    static UIImagePtr imageWithPixelsNoCopy(cv::Mat rgba, double scale = 1);

    // In points, as the image is shown: the width and height of the pixels swap for the Left and
    // Right orientations.
    Size size() const;
    double scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    // The stored pixels (CV_8UC4, RGBA), before the orientation is applied. They are shared with
    // every copy of the image and must not be written through.
    const cv::Mat& pixels() const { return pixels_; }
    int pixelWidth() const { return pixels_.cols; }
    int pixelHeight() const { return pixels_.rows; }

    // The same picture as an Up image whose pixels are turned and mirrored as they are shown.
    UIImagePtr drawnUpright() const;

private:
    UIImage(cv::Mat rgba, double scale, UIImageOrientation orientation);

    cv::Mat pixels_;
    double scale_;
    UIImageOrientation orientation_;
};

// JPEG bytes of the image drawn upright, without its alpha. The quality runs from 0 (smallest) to 1
// (best), clamped to that range, and becomes libjpeg's 0 to 100 scale, where libjpeg reads 0 as 1.
// Nothing when the image cannot be encoded.
std::optional<Bytes> UIImageJPEGRepresentation(const UIImage& image, double quality);
// PNG bytes of the image drawn upright, alpha kept. Nothing when the image cannot be encoded.
std::optional<Bytes> UIImagePNGRepresentation(const UIImage& image);

}  // namespace platform

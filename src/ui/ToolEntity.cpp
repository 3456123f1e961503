#include "ui/ToolEntity.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/image/ImageOrientation.h"

namespace velorin {
namespace {

using platform::UIImage;
using platform::UIImageOrientation;
using platform::UIImagePtr;

constexpr double kPi = 3.141592653589793;

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty), as the platform's affine transforms do. Like
// them, translated, rotated and scaled put the new step before the steps already in the transform.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // This transform first, then the next one.
    Affine then(const Affine& next) const {
        return {next.a * a + next.c * b,  next.b * a + next.d * b,
                next.a * c + next.c * d,  next.b * c + next.d * d,
                next.a * tx + next.c * ty + next.tx, next.b * tx + next.d * ty + next.ty};
    }
    Affine translated(double x, double y) const { return Affine{1, 0, 0, 1, x, y}.then(*this); }
    Affine rotated(double angle) const {
        return Affine{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0}.then(*this);
    }
    Affine scaled(double x, double y) const { return Affine{x, 0, 0, y, 0, 0}.then(*this); }
};

// A bitmap canvas has its origin at the bottom left with y growing upwards; an image canvas has
// it at the top left with y growing downwards.
enum class CanvasSpace { BitmapYUp, ImageYDown };

// Draws the stored pixels into the rectangle (0, 0, rectWidth, rectHeight) of a canvas whose
// drawing space is the transform. The stored bitmap is drawn with its first row at the top of the
// rectangle as the drawing space sees it (its largest y).
UIImagePtr drawOnCanvas(const UIImage& source, int canvasWidth, int canvasHeight, const Affine& transform,
                        double rectWidth, double rectHeight, CanvasSpace space) {
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        return nullptr;
    }
    const cv::Mat& pixels = source.pixels();
    const Affine pixelToRect{rectWidth / pixels.cols, 0, 0, -rectHeight / pixels.rows, 0, rectHeight};
    Affine pixelToCanvas = pixelToRect.then(transform);
    if (space == CanvasSpace::BitmapYUp) {
        pixelToCanvas = pixelToCanvas.then(Affine{1, 0, 0, -1, 0, static_cast<double>(canvasHeight)});
    }
    // OpenCV counts pixel centres at whole numbers, the drawing space at half numbers.
    const Affine indexToIndex = Affine{1, 0, 0, 1, 0.5, 0.5}.then(pixelToCanvas).then(Affine{1, 0, 0, 1, -0.5, -0.5});
    const cv::Matx23d matrix(indexToIndex.a, indexToIndex.c, indexToIndex.tx, indexToIndex.b, indexToIndex.d,
                             indexToIndex.ty);
    cv::Mat canvas;
    cv::warpAffine(pixels, canvas, matrix, cv::Size(canvasWidth, canvasHeight), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return UIImage::imageWithPixels(canvas);
}

Affine uprightTransform(UIImageOrientation orientation, double width, double height) {
    Affine transform;
    switch (orientation) {
    case UIImageOrientation::Down:
    case UIImageOrientation::DownMirrored:
        transform = transform.translated(width, height).rotated(kPi);
        break;
    case UIImageOrientation::Left:
    case UIImageOrientation::LeftMirrored:
        transform = transform.translated(width, 0).rotated(kPi / 2);
        break;
    case UIImageOrientation::Right:
    case UIImageOrientation::RightMirrored:
        transform = transform.translated(0, height).rotated(-kPi / 2);
        break;
    case UIImageOrientation::Up:
    case UIImageOrientation::UpMirrored:
        break;
    }
    switch (orientation) {
    case UIImageOrientation::UpMirrored:
    case UIImageOrientation::DownMirrored:
        transform = transform.translated(width, 0).scaled(-1, 1);
        break;
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
        transform = transform.translated(height, 0).scaled(-1, 1);
        break;
    case UIImageOrientation::Up:
    case UIImageOrientation::Down:
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
        break;
    }
    return transform;
}

struct RotationStep {
    bool swapsCanvasSides;
    double angle;
    float shiftX, shiftY;
    float scaleX, scaleY;
};

RotationStep rotationStep(std::int64_t rotation, double width, double height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    switch (rotation) {
    case 1:
        return {false, kPi, -w, -h, 1, 1};
    case 2:
        return {true, kPi / 2, 0, -h, w / h, h / w};
    case 3:
        return {true, 3 * kPi / 2, -w, 0, w / h, h / w};
    default:
        return {false, 0, 0, 0, 1, 1};
    }
}

}  // namespace

UIImagePtr ToolEntity::fixOrientation(const UIImagePtr& image) {
    if (!image) {
        return nullptr;
    }
    const UIImageOrientation orientation = image->imageOrientation();
    if (orientation == UIImageOrientation::Up) {
        return image;
    }
    const double width = image->size().width;
    const double height = image->size().height;
    const bool quarterTurned = platform::swapsWidthAndHeight(orientation);
    return drawOnCanvas(*image, static_cast<int>(width), static_cast<int>(height),
                        uprightTransform(orientation, width, height), quarterTurned ? height : width,
                        quarterTurned ? width : height, CanvasSpace::BitmapYUp);
}

UIImagePtr ToolEntity::imgVerticalMirror(const UIImagePtr& image) {
    if (!image) {
        return nullptr;
    }
    const double width = image->size().width;
    const double height = image->size().height;
    const Affine transform = Affine{}.translated(width, 0).scaled(-1, 1);
    return drawOnCanvas(*image, static_cast<int>(width), static_cast<int>(height), transform, width, height,
                        CanvasSpace::BitmapYUp);
}

UIImagePtr ToolEntity::image(const UIImagePtr& image, std::int64_t rotation) {
    if (!image) {
        return nullptr;
    }
    const double width = image->size().width;
    const double height = image->size().height;
    const RotationStep step = rotationStep(rotation, width, height);
    const double canvasWidth = step.swapsCanvasSides ? height : width;
    const double canvasHeight = step.swapsCanvasSides ? width : height;
    const Affine transform = Affine{}
                                 .translated(0, canvasHeight)
                                 .scaled(1, -1)
                                 .rotated(step.angle)
                                 .translated(step.shiftX, step.shiftY)
                                 .scaled(step.scaleX, step.scaleY);
    return drawOnCanvas(*image, static_cast<int>(canvasWidth), static_cast<int>(canvasHeight), transform,
                        canvasWidth, canvasHeight, CanvasSpace::ImageYDown);
}

}  // namespace velorin

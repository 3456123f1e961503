/*
 * Produces picture helpers that do pixel work on OpenCV matrices and drawing with cairo through
 * UIGraphicsImageContext. The face search takes the shared classifier under its lock, detects on a
 * half-size equalised grey copy and scales each hit back up. rectWithFaces unites those hits into
 * one box of the kind circleImage accepts. Each drawing operation opens a scale-1 context sized
 * for its result, draws the source image (through storedPixels for most), draws its overlay and
 * returns the context's image.
 */
#include "makeover/WaterMark.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <opencv2/core.hpp>

#include "makeover/FaceClassifier.h"
#include "makeover/FaceSearch.h"
#include "platform/render/UIGraphicsImageContext.h"
#include "platform/runtime/SystemLog.h"
#include "platform/ui/UIFont.h"

namespace velorin {
namespace {

// Pure red, used for the caption, the text and the portrait rim.
const platform::UIColor kRed = platform::UIColor::rgb(1, 0, 0);

// The stored pixels as an image of their own, shown as they are kept.
platform::UIImagePtr storedPixels(const platform::UIImagePtr& image) {
    // An upright scale-1 image is returned as it is; any other image gets a new image built from
    // its pixel matrix, so drawing ignores its orientation flag and scale.
    if (image->imageOrientation() == platform::UIImageOrientation::Up && image->scale() == 1) {
        return image;
    }
    return platform::UIImage::imageWithPixels(image->pixels());
}

std::vector<cv::Rect> facesIn(const cv::Mat& rgba) {
    try {
        // The lock is held through the whole detection because the classifier is shared; the
        // unique_lock releases it on return and on throw alike.
        const std::unique_lock hold = holdSharedFaceClassifier();
        platform::ObjectCascade* classifier = sharedFaceClassifier();
        if (classifier == nullptr) {
            return {};
        }
        const cv::Mat small = equalisedHalfSizeGrey(rgba);
        if (small.empty()) {
            return {};
        }
        std::vector<cv::Rect> faces;
        for (const cv::Rect& face : detectFaces(*classifier, small)) {
            // Detection runs on the half-size copy, so each hit is mapped back to the full
            // picture's coordinates.
            faces.push_back(fullSizeRect(face));
        }
        return faces;
    } catch (const cv::Exception& error) {
        platform::systemLog(std::string("The faces of a picture could not be looked for: ") + error.what());
        return {};
    }
}

// The pixels of the image that a crop rectangle covers, as a picture cut out at whole pixels does:
// the rectangle made whole outwards and kept within the image. Empty when they do not meet.
cv::Rect pixelsCovered(const platform::Rect& crop, const cv::Mat& pixels) {
    // min and max put the edges in order even when a rectangle has a negative width or height.
    const double left = std::min(crop.minX(), crop.maxX());
    const double top = std::min(crop.minY(), crop.maxY());
    const double right = std::max(crop.minX(), crop.maxX());
    const double bottom = std::max(crop.minY(), crop.maxY());
    // A NaN or infinite edge would make the clamp below meaningless, so such a crop covers
    // nothing.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        return {};
    }
    // Clamping before the int cast keeps huge doubles from overflowing the conversion. Example:
    // crop (10.4, 5.6, 20.2, 4) on a 30-column image gives x from floor 10 to ceil 30.6 = 31,
    // clamped to 30, so the width is 20.
    const auto clampedTo = [](double value, int limit) { return static_cast<int>(std::clamp(value, 0.0, double(limit))); };
    const int x0 = clampedTo(std::floor(left), pixels.cols);
    const int y0 = clampedTo(std::floor(top), pixels.rows);
    const int x1 = clampedTo(std::ceil(right), pixels.cols);
    const int y1 = clampedTo(std::ceil(bottom), pixels.rows);
    // max(0, …) keeps the size non-negative, so a crop wholly outside the picture yields an empty
    // rectangle.
    return cv::Rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void addEllipse(cairo_t* cairo, double width, double height) {
    // The current path is cleared first, so the second call for the rim does not append to the
    // clip's path.
    cairo_new_path(cairo);
    // The scale applies only while the arc is built: restoring before the stroke keeps the line
    // width in unscaled points, not stretched by the ellipse.
    cairo_save(cairo);
    cairo_translate(cairo, width / 2, height / 2);
    cairo_scale(cairo, width / 2, height / 2);
    // The unit circle, scaled by half the width and half the height, becomes the ellipse inscribed
    // in the box.
    cairo_arc(cairo, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cairo);
}

void setRed(cairo_t* cairo) { cairo_set_source_rgb(cairo, kRed.red, kRed.green, kRed.blue); }

}  // namespace

platform::Rect WaterMark::rectWithFaces(const platform::UIImage& image) {
    const std::vector<cv::Rect> faces = facesIn(image.pixels());
    if (faces.empty()) {
        return platform::Rect(image.size().width / 2, image.size().height / 2, 0, 0);
    }
    // The union starts from the first face; uniting it again inside the loop changes nothing.
    cv::Rect united = faces.front();
    for (const cv::Rect& face : faces) {
        united |= face;
    }
    return platform::Rect(united.x, united.y, united.width, united.height);
}

platform::UIImagePtr WaterMark::circleImage(const platform::UIImagePtr& image, const platform::Rect& param) {
    if (!image) {
        return nullptr;
    }
    const double x = param.minX(), y = param.minY(), w = param.size.width, h = param.size.height;
    // Clamped at the left edge, the crop keeps the rectangle's centre line; at the top, its lower edge.
    double left = x - 0.25 * w;
    double width = 1.5 * w;
    // Example: x = 10, w = 100 gives left = -15, clamped to 0 with width 100 + 20 = 120, whose
    // middle, 60, is still x + w/2.
    if (left < 0) {
        left = 0;
        width = w + 2 * x;
    }
    // Example: y = 30, h = 80 gives top = -10, clamped to 0 with height 80 + 30 = 110, still
    // ending at y + h.
    double top = y - 0.5 * h;
    double height = 1.5 * h;
    if (top < 0) {
        top = 0;
        height = h + y;
    }
    const cv::Mat& pixels = image->pixels();
    // The zero test applies to the computed crop, so a rectangle with no width or no height falls
    // back to the full picture.
    const platform::Rect crop = width == 0 || height == 0 ? platform::Rect(0, 0, pixels.cols, pixels.rows)
                                                          : platform::Rect(left, top, width, height);
    const cv::Rect covered = pixelsCovered(crop, pixels);
    if (covered.empty()) {
        platform::systemLog("No portrait is cut: the rectangle lies outside the picture");
        return nullptr;
    }
    const platform::UIImagePtr cut = platform::UIImage::imageWithPixels(pixels(covered));
    const platform::Size size = cut->size();
    // The context matches the cut's size at scale 1, so the ellipse spans the whole cut.
    platform::UIGraphicsImageContext context(size, 1);
    // A context without a bitmap yields null rather than a blank image.
    if (!context.isValid()) {
        return nullptr;
    }
    cairo_t* cairo = context.cairo();
    addEllipse(cairo, size.width, size.height);
    // Drawing is clipped to the ellipse, so the picture shows only inside it.
    cairo_clip(cairo);
    context.drawImage(cut, platform::Rect(0, 0, size.width, size.height));
    // Stroked inside the clip, so only the inner half of the rim shows.
    addEllipse(cairo, size.width, size.height);
    cairo_set_line_width(cairo, 2.0);
    setRed(cairo);
    cairo_stroke(cairo);
    return context.image();
}

platform::UIImagePtr WaterMark::addTextC(const platform::UIImagePtr& image, const std::string& text) {
    if (!image) {
        return nullptr;
    }
    const platform::UIFont font = platform::UIFont::boldSystemFontOfSize(20);
    // Example: a caption that wraps into three lines of 24 at a width of 100 gives heightAt100 =
    // 72 and lineHeight = 24, so the bitmap grows 72 wider and 24 taller, and the caption box is
    // 72 × 24 at the lower left.
    const double lineHeight = platform::measureText(text, font, 0).height;
    const double heightAt100 = platform::measureText(text, font, 100).height;
    const platform::Size size = image->size();
    platform::UIGraphicsImageContext context(platform::Size{size.width + heightAt100, size.height + lineHeight}, 1);
    context.drawImage(storedPixels(image), platform::Rect(0, 0, size.width, size.height));
    context.drawText(text, font, kRed, platform::Rect(0, size.height, heightAt100, lineHeight));
    return context.image();
}

platform::UIImagePtr WaterMark::addText(const platform::UIImagePtr& image, const std::string& text) {
    if (!image) {
        return nullptr;
    }
    const platform::Size size = image->size();
    // The width is fixed at 200 whatever the picture's width, so a narrower picture leaves the
    // rest of the bitmap undrawn.
    platform::UIGraphicsImageContext context(platform::Size{200, size.height}, 1);
    context.drawImage(storedPixels(image), platform::Rect(0, 0, size.width, size.height));
    context.drawText(text, platform::UIFont::boldSystemFontOfSize(16), kRed, platform::Rect(0, 0, 200, 80));
    return context.image();
}

platform::UIImagePtr WaterMark::addImageLogo(const platform::UIImagePtr& image, const platform::UIImagePtr& text) {
    if (!image) {
        return nullptr;
    }
    // Fractions are dropped before sizing, e.g. 640.7 × 480.2 becomes 640 × 480, and the logo's
    // size is cut the same way.
    const double width = std::trunc(image->size().width);
    const double height = std::trunc(image->size().height);
    platform::UIGraphicsImageContext bitmap(platform::Size{width, height}, 1);
    bitmap.drawImage(storedPixels(image), platform::Rect(0, 0, width, height));
    if (text) {
        const double logoWidth = std::trunc(text->size().width);
        const double logoHeight = std::trunc(text->size().height);
        // The logo's lower-right corner meets the image's; a logo larger than the image gets a
        // negative origin and is cut off at the top and left.
        bitmap.drawImage(storedPixels(text), platform::Rect(width - logoWidth, height - logoHeight, logoWidth, logoHeight));
    }
    return bitmap.image();
}

platform::UIImagePtr WaterMark::addImage(const platform::UIImagePtr& image, const platform::UIImagePtr& addMsakImage) {
    if (!image) {
        return nullptr;
    }
    const platform::Size size = image->size();
    platform::UIGraphicsImageContext context(size, 1);
    // This draws the image itself, not storedPixels, so its orientation is applied. Example: for a
    // 320 × 480 image the mark is drawn at (210, 455, 100, 25).
    context.drawImage(image, platform::Rect(0, 0, size.width, size.height));
    context.drawImage(addMsakImage, platform::Rect(size.width - 110, size.height - 25, 100, 25));
    return context.image();
}

}  // namespace velorin

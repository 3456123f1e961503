#include "makeover/FaceDetection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "makeover/FaceClassifier.h"
#include "makeover/FaceSearch.h"

namespace velorin {

namespace {

bool rowIsOpaque(const uchar* rgba, int pixels) {
    std::uint32_t alphas = 0xFFFFFFFF;
    for (int pixel = 0; pixel < pixels; ++pixel) {
        std::uint32_t word = 0;
        std::memcpy(&word, rgba + 4 * static_cast<std::ptrdiff_t>(pixel), sizeof word);
        alphas &= word;
    }
    std::uint8_t bytes[sizeof alphas];
    std::memcpy(bytes, &alphas, sizeof alphas);
    return bytes[3] == 255;
}

// Rows are looked at side by side: a 12-megapixel photo is a memory-bound scan that one core takes
// several milliseconds over.
bool isOpaque(const cv::Mat& rgba) {
    std::atomic<bool> opaque = true;
    cv::parallel_for_(cv::Range(0, rgba.rows), [&](const cv::Range& rows) {
        for (int row = rows.start; row < rows.end && opaque; ++row) {
            if (!rowIsOpaque(rgba.ptr(row), rgba.cols)) {
                opaque = false;
            }
        }
    });
    return opaque;
}

// Opaque photos, nearly every camera picture, are drawn unchanged and need no copy.
cv::Mat premultipliedByAlpha(const cv::Mat& rgba) {
    if (isOpaque(rgba)) {
        return rgba;
    }
    cv::Mat premultiplied = rgba.clone();
    premultiplied.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) {
        for (int channel = 0; channel < 3; ++channel) {
            pixel[channel] = static_cast<uchar>((pixel[channel] * pixel[3] + 127) / 255);
        }
    });
    return premultiplied;
}

// The pixels drawn into a bitmap of the truncated size, through a rectangle of the untruncated size:
// the fraction of a pixel beyond the bitmap's edge is clipped.
cv::Mat drawnAtSize(const cv::Mat& rgba, platform::Size size, cv::Size bitmap) {
    const double scaleX = size.width / rgba.cols;
    const double scaleY = size.height / rgba.rows;
    if (scaleX == 1 && scaleY == 1) {
        return rgba;
    }
    const int interpolation = scaleX < 1 && scaleY < 1 ? cv::INTER_AREA : cv::INTER_LINEAR;
    cv::Mat scaled;
    cv::resize(rgba, scaled, cv::Size(), scaleX, scaleY, interpolation);
    return scaled(cv::Rect(cv::Point(0, 0), bitmap) & cv::Rect(cv::Point(0, 0), scaled.size()));
}

// The photo drawn into an RGBA bitmap of its size in points, truncated, as CreateIplImageFromUIImage
// describes; the image's own pixels when that changes nothing. Empty when a side is under one point.
cv::Mat drawnRGBA(const platform::UIImage& image) {
    const platform::Size size = image.size();
    const cv::Size bitmap(static_cast<int>(size.width), static_cast<int>(size.height));
    if (bitmap.width < 1 || bitmap.height < 1) {
        return {};
    }
    return drawnAtSize(premultipliedByAlpha(image.pixels()), size, bitmap);
}

}  // namespace

platform::UIImagePtr FaceDetection::FaceDetect(const platform::UIImage& image) {
    try {
        // The steps work on the drawn RGBA pixels, which give the grey and the crop of their BGR copy
        // without making that full-size copy.
        const cv::Mat photo = drawnRGBA(image);
        const cv::Mat small = equalisedHalfSizeGrey(photo);
        const std::unique_lock hold = holdSharedFaceClassifier();
        platform::ObjectCascade* classifier = sharedFaceClassifier();
        if (classifier == nullptr || small.empty()) {
            return nullptr;
        }
        const std::optional<cv::Rect> face = largestFace(detectFaces(*classifier, small));
        if (!face) {
            return nullptr;
        }
        cv::Mat crop;
        cv::cvtColor(photo(fullSizeRect(*face)), crop, cv::COLOR_RGBA2RGB);
        return UIImageFromIplImage(crop);
    } catch (const cv::Exception&) {
        return nullptr;
    }
}

cv::Mat FaceDetection::CreateIplImageFromUIImage(const platform::UIImage& image) {
    const cv::Mat drawn = drawnRGBA(image);
    if (drawn.empty()) {
        return {};
    }
    cv::Mat bgr;
    cv::cvtColor(drawn, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

platform::UIImagePtr FaceDetection::UIImageFromIplImage(const cv::Mat& rgb) {
    if (rgb.type() != CV_8UC3) {
        return nullptr;
    }
    return platform::UIImage::imageWithPixels(rgb);
}

}  // namespace velorin

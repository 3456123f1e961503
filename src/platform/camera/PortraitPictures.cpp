/*
 * Crops a camera picture to a centred region that has the preview's proportions. It then turns
 * that region into one of two outputs: an RGBA preview picture of a given size, or the JPEG bytes
 * of a still photo. Both outputs are flipped left to right when mirrored. The preview always
 * passes through the curves filter; the photo passes through it only when a filter is given.
 */
#include "platform/camera/PortraitPictures.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/camera/CurvesFilter.h"
#include "platform/image/JpegCodec.h"

namespace platform {

namespace {

constexpr int kStillJpegQuality = 90;

}  // namespace

cv::Rect portraitRegion(cv::Size picture, double aspect) {
    // A picture with no area, or an aspect that is zero, negative or NaN (the negated comparison
    // catches NaN), gives the whole picture, with any negative side set to 0.
    if (picture.width <= 0 || picture.height <= 0 || !(aspect > 0)) {
        return {0, 0, std::max(picture.width, 0), std::max(picture.height, 0)};
    }
    // When the picture is wider than the aspect, full height is kept and columns are cut evenly
    // from both sides. For example, 1280x720 at aspect 0.75 gives width round(540) = 540 and x =
    // 370, so {370, 0, 540, 720}. The clamp keeps at least one column.
    if (static_cast<double>(picture.width) / picture.height > aspect) {
        const int width = std::clamp(static_cast<int>(std::lround(picture.height * aspect)), 1, picture.width);
        return {(picture.width - width) / 2, 0, width, picture.height};
    }
    // Otherwise full width is kept and rows are cut evenly from top and bottom. For example,
    // 600x1000 at aspect 0.75 gives height 800 and y = 100.
    const int height = std::clamp(static_cast<int>(std::lround(picture.width / aspect)), 1, picture.height);
    return {0, (picture.height - height) / 2, picture.width, height};
}

cv::Mat previewPicture(const cv::Mat& bgrRegion, cv::Size size, bool mirrored, const CurvesFilter& filter) {
    // Filtered, mirrored and turned to RGBA at the camera's size, which is smaller than the
    // screen's, so that the one pass at the screen's size is the resize.
    cv::Mat filtered;
    filter.apply(bgrRegion, filtered, true);
    if (mirrored) {
        cv::flip(filtered, filtered, 1);
    }
    cv::Mat rgba;
    cv::cvtColor(filtered, rgba, cv::COLOR_BGR2RGBA);
    cv::Mat shown;
    cv::resize(rgba, shown, size, 0, 0, cv::INTER_LINEAR);
    return shown;
}

std::optional<Bytes> stillPhotoJpeg(const cv::Mat& bgrRegion, bool mirrored, const CurvesFilter* filter) {
    cv::Mat photo;
    if (mirrored) {
        cv::flip(bgrRegion, photo, 1);
    } else {
        // The clone gives the filter, which writes in place, its own pixels, so the caller's
        // region is never changed; the flip branch already writes into a new matrix.
        photo = bgrRegion.clone();
    }
    if (filter != nullptr) {
        filter->apply(photo, photo, true);
    }
    return encodeJpeg(photo, PixelOrder::BGR, kStillJpegQuality);
}

}  // namespace platform

/*
 * Makes QR code test pictures with ZXing and places them into synthetic camera scenes built with
 * OpenCV.
 */
#include "support/QRCodePictures.h"

#include <opencv2/imgproc.hpp>

#include <BitMatrix.h>
#include <CharacterSet.h>
#include <MultiFormatWriter.h>

namespace testsupport {

cv::Mat qrCodePicture(const std::string& text, int side) {
    const ZXing::BitMatrix modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                         .setEncoding(ZXing::CharacterSet::UTF8)
                                         .setMargin(4)
                                         .encode(text, side, side);
    cv::Mat picture(modules.height(), modules.width(), CV_8UC1);
    for (int y = 0; y < modules.height(); ++y) {
        for (int x = 0; x < modules.width(); ++x) {
            // Set modules become black (0) and all others white (255).
            picture.at<uchar>(y, x) = modules.get(x, y) ? 0 : 255;
        }
    }
    return picture;
}

cv::Mat sceneWithCode(const cv::Mat& code, cv::Size size, cv::Point at) {
    cv::Mat scene(size, CV_8UC3);
    scene.forEach<cv::Vec3b>([&](cv::Vec3b& pixel, const int* position) {
        // The shade grows with the column, from 90 at the left edge to 170 at the right; width 101
        // puts 130 at column 50, giving pixel (130, 140, 150). max avoids dividing by zero at
        // width 1.
        const auto shade = static_cast<uchar>(90 + 80 * position[1] / std::max(1, size.width - 1));
        pixel = {shade, static_cast<uchar>(shade + 10), static_cast<uchar>(shade + 20)};
    });
    if (code.empty()) {
        return scene;
    }
    cv::Mat colour;
    cv::cvtColor(code, colour, cv::COLOR_GRAY2BGR);
    // Clipping to the scene crops a code that runs past an edge; a code placed at (-10, 0) is
    // copied from its column 10 onward.
    const cv::Rect place = cv::Rect(at, code.size()) & cv::Rect(cv::Point(0, 0), size);
    colour(cv::Rect(place.tl() - at, place.size())).copyTo(scene(place));
    return scene;
}

}  // namespace testsupport

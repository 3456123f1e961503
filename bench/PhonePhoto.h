#pragma once

#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/UIImage.h"

// The astronaut portrait scaled to a phone camera's width and mirrored downwards to its 3:4 frame:
// 3024 x 4032 pixels with texture everywhere and one face. Made once per benchmark program.
inline platform::UIImagePtr phonePhoto() {
    static const platform::UIImagePtr photo = [] {
        const cv::Mat astronaut = cv::imread(VELORIN_SOURCE_RESOURCES "/../tests/fixtures/astronaut.png");
        if (astronaut.empty()) {
            throw std::runtime_error("the astronaut fixture is missing");
        }
        cv::Mat wide;
        cv::resize(astronaut, wide, cv::Size(3024, 3024), 0, 0, cv::INTER_LINEAR);
        cv::Mat framed;
        cv::copyMakeBorder(wide, framed, 0, 4032 - 3024, 0, 0, cv::BORDER_REFLECT);
        cv::Mat rgba;
        cv::cvtColor(framed, rgba, cv::COLOR_BGR2RGBA);
        return platform::UIImage::imageWithPixels(rgba);
    }();
    return photo;
}

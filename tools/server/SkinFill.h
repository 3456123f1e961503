#pragma once

#include <opencv2/core.hpp>

namespace refserver {

struct SkinFillScales {
    double detail;    // pixels: the Gaussian sigma that parts the smooth base from the fine detail
    double edge;      // pixels: how far past the hole the base turns into the picture's own light
    double membrane;  // the share of the picture's size at which the base is worked out, 1 or less
    double reach;     // pixels: how far from the hole the skin whose detail it takes may lie
};

// The skin around a hole that a fill draws on, CV_8UC1 masks over the picture.
struct SkinSources {
    cv::Mat texture;  // skin whose fine detail may be copied
    cv::Mat lit;      // skin whose colour and light carry across the hole
    cv::Mat shade;    // skin in shade, whose light takes over where the hole comes near it
};

// Skin for a hole in a picture of skin, with the light of the skin around the hole and the fine
// texture of skin nearby: a smooth base that carries the colour and light of the `lit` skin around
// the hole across it, turning to that of the skin in `shade` where the hole comes near it, and on
// it the fine detail of the nearest clean patch of `texture` skin that lies `away` from the hole.
// `hole` is a CV_8UC1 mask over `bgr`; the answer is the filled picture, CV_32FC3, to be blended in
// over the hole and a little beyond.
cv::Mat skinFill(const cv::Mat& bgr, const cv::Mat& hole, const SkinSources& sources, cv::Point2f away,
                 const SkinFillScales& scales);

}  // namespace refserver

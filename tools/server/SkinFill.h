#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace refserver {

struct SkinFillScales {
    double detail;    // pixels: the Gaussian sigma that parts the smooth base from the fine detail
    double edge;      // pixels: how far past the hole the base turns into the picture's own light
    double membrane;  // the share of the picture's size at which the base is worked out, 1 or less
    double reach;     // pixels: how far from the hole the skin whose detail it takes may lie
    double lightReach;  // pixels: how far from the hole the skin whose light carries across it may lie
    double level;       // pixels: how far around the skin's level is judged
};

// The skin around a hole that a fill draws on, CV_8UC1 masks over the picture.
struct SkinSources {
    cv::Mat texture;  // skin whose fine detail may be copied
    cv::Mat lit;      // skin whose colour and light carry across the hole
    cv::Mat shade;    // skin in shade, whose light takes over where the hole comes near it
    cv::Mat nearby;   // all but the eye and hair beyond the hole, whose light is no skin's; none: all of it
};

// Skin for a hole in a picture of skin, with the light of the skin around the hole and the fine
// texture of skin nearby: a smooth base that carries the level of the `lit` skin around the hole
// across it (a mean that leaves out what departs from it by more than the skin's grain), turning
// to that of the skin in `shade` where the hole comes near it, and never darker than the `nearby` skin
// right above and below the hole; on it the fine detail, its own mean taken away, of the nearest clean
// patches of `texture` skin `away` from the hole or beside it.
// `hole` is a CV_8UC1 mask over `bgr`; the answer is the filled picture, CV_32FC3, to be blended in
// over the hole and a little beyond.
cv::Mat skinFill(const cv::Mat& bgr, const cv::Mat& hole, const SkinSources& sources, cv::Point2f away,
                 const SkinFillScales& scales);

// A fill without its fine detail, which may be worked out on a reduced copy of the picture and
// enlarged: the base, the picture smoothed as the base is, the `texture` skin clean enough to lend
// its detail, the offsets from a hole pixel to the pixels whose detail it may take, and how widely
// the detail's own mean is found.
struct SkinFillBase {
    cv::Mat base;    // CV_32FC3
    cv::Mat smooth;  // CV_32FC3
    cv::Mat clean;   // CV_8UC1
    struct DetailSource {
        cv::Point offset;  // from a pixel to the one whose detail it takes
        cv::Rect serves;   // the hole's pixels that take it, as the first with clean skin for them
    };
    std::vector<DetailSource> sources;  // tried in turn: a pixel takes its detail from the first with clean skin
    double detailLevelSpread;  // pixels: the spread over which the detail's own mean is taken away
};

// The fill's base for `colour`, the picture as CV_32FC3; the rest as for `skinFill`.
SkinFillBase skinFillBase(const cv::Mat& colour, const cv::Mat& hole, const SkinSources& sources, cv::Point2f away,
                          const SkinFillScales& scales);

// `picture` blurred about as a Gaussian of `sigma` would, at a cost that does not grow with it.
cv::Mat broadBlur(const cv::Mat& picture, double sigma);

// The base with the fine detail of `colour` (what lies above `base.smooth`) copied on from the clean skin.
cv::Mat withDetail(const cv::Mat& colour, const SkinFillBase& base);

}  // namespace refserver

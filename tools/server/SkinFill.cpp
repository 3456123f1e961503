#include "server/SkinFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

constexpr double trustedSkinShare = 0.5;  // of a pyramid cell: above it, the cell's own mean holds
constexpr double heldSkinShare = 0.3;     // of a pixel of the reduced copy: above it, the membrane holds it
constexpr int membraneSteps = 200;
constexpr double trimmedGrain = 1.5;  // of the skin's grain: what departs more is left out of its level
constexpr double detailLevelShare = 3.0;  // of the detail's sigma: the spread over which its mean goes
constexpr double broadestDirectBlur = 6.0;  // pixels of sigma: broader blurs are worked on a reduced copy
// A broad blur's copy is reduced by half its sigma: the copy's cells average as a box of that width
// and enlarging spreads as one more, so what is left to blur there is a Gaussian of the rest,
// sqrt(2 * 2 - 1 / 4) of the copy's pixels.
constexpr double reducedSigma = 1.94;
constexpr double smallestGrain = 2.0;  // grey levels: however even the skin, what lies this close counts
constexpr std::array sourceDistances{0.3, 0.45, 0.6, 0.75, 0.9, 1.05};  // of the reach, away from the hole
constexpr std::array sourceSideSteps{0.0, -0.2, 0.2, -0.5, 0.5};       // of the reach, to either side
constexpr std::size_t mostSources = 8;
constexpr double nearSideShare = 0.5;  // of the light's reach: the skin right beside the hole
constexpr double lightestOverLevel = 1.25;  // of the skin's grain: how far the lightest of a few pixels lies above
                                            // their level
constexpr double leastLentShare = 0.02;  // of the hole: a further patch that lends less is not worth taking

cv::Mat threeChannels(const cv::Mat& single) {
    cv::Mat three;
    cv::merge(std::vector<cv::Mat>{single, single, single}, three);
    return three;
}

// `single` over as many channels as `like` has: one or three.
cv::Mat channelsOf(const cv::Mat& single, const cv::Mat& like) {
    return like.channels() == 1 ? single : threeChannels(single);
}

cv::Mat normalised(const cv::Mat& sum, const cv::Mat& weight) {
    cv::Mat divided;
    cv::divide(sum, channelsOf(cv::max(weight, 1e-4f), sum), divided);
    return divided;
}

// The colour of the skin everywhere, holes included (or any other value of one or three channels
// known where `weight` is): means of the skin over ever coarser cells, each cell taking its coarser
// parent's value where it holds too little skin of its own.
cv::Mat skinEverywhere(const cv::Mat& colour, const cv::Mat& weight) {
    std::vector<cv::Mat> sums{colour.mul(channelsOf(weight, colour))};
    std::vector<cv::Mat> weights{weight};
    while (sums.back().cols > 2 && sums.back().rows > 2) {
        cv::Mat sum;
        cv::Mat share;
        cv::pyrDown(sums.back(), sum);
        cv::pyrDown(weights.back(), share);
        sums.push_back(sum);
        weights.push_back(share);
    }
    cv::Mat filled = normalised(sums.back(), weights.back());
    const cv::Mat coarsest = weights.back() < 1e-4f;
    if (cv::countNonZero(coarsest) > 0) {
        filled.setTo(cv::mean(colour, weight > 0.5f), coarsest);
    }
    for (std::size_t level = sums.size() - 1; level-- > 0;) {
        cv::Mat parent;
        cv::pyrUp(filled, parent, sums[level].size());
        const cv::Mat trust = channelsOf(cv::min(weights[level] / float(trustedSkinShare), 1.0f), colour);
        filled = normalised(sums[level], weights[level]).mul(trust) + parent.mul(cv::Scalar::all(1.0) - trust);
    }
    return filled;
}

// The size of the copy a blur of `sigma` is worked on.
cv::Size reducedForBlur(cv::Size size, double sigma) {
    const double step = sigma / 2.0;
    return {std::max(1, int(std::ceil(size.width / step))), std::max(1, int(std::ceil(size.height / step)))};
}

// The picture reduced to `reducedSize` and blurred there.
cv::Mat blurredReduced(const cv::Mat& picture, cv::Size reducedSize) {
    cv::Mat blurred;
    cv::resize(picture, blurred, reducedSize, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(blurred, blurred, cv::Size(), reducedSigma);
    return blurred;
}

cv::Mat enlargedTo(const cv::Mat& reduced, cv::Size size) {
    cv::Mat enlarged;
    cv::resize(reduced, enlarged, size, 0, 0, cv::INTER_LINEAR);
    return enlarged;
}

// A masked mean: the Gaussian mean of a picture over the pixels of `weight`, from `weighted`, the
// picture times its weight; with the weight it found. A broad one is smooth, so it is worked out on
// a reduced copy and only then enlarged.
cv::Mat meanOver(const cv::Mat& weighted, const cv::Mat& weight, double sigma, cv::Mat& found) {
    if (sigma < broadestDirectBlur) {
        found = broadBlur(weight, sigma);
        return normalised(broadBlur(weighted, sigma), found);
    }
    const cv::Size reducedSize = reducedForBlur(weighted.size(), sigma);
    const cv::Mat share = blurredReduced(weight, reducedSize);
    found = enlargedTo(share, weighted.size());
    return enlargedTo(normalised(blurredReduced(weighted, reducedSize), share), weighted.size());
}

cv::Mat luminanceOf(const cv::Mat& colour) {
    cv::Mat gray;
    cv::transform(colour, gray, cv::Matx13f(0.114f, 0.587f, 0.299f));
    return gray;
}

// The level of the skin around each pixel of it: a mean over `spread` pixels that leaves out what
// departs from the first such mean by more than the skin's own grain does (a stray hair, a pore, a
// glint), so neither pulls the light of the fill. It is taken across the whole width of the skin
// that lends its light, so that faint hair near the hole weighs only for its share of that skin.
cv::Mat skinLevel(const cv::Mat& colour, const cv::Mat& weight, const cv::Mat& held, double spread) {
    cv::Mat found;
    const cv::Mat first = meanOver(colour.mul(threeChannels(weight)), weight, spread, found);
    const cv::Mat departure = luminanceOf(colour) - luminanceOf(first);
    cv::Mat spreadSquared = broadBlur(departure.mul(departure).mul(weight), spread);
    cv::divide(spreadSquared, cv::max(found, 1e-4f), spreadSquared);
    cv::Mat grain;
    cv::sqrt(spreadSquared, grain);
    cv::Mat within = cv::abs(departure) <= cv::max(grain * float(trimmedGrain), float(smallestGrain));
    cv::Mat trimmed;
    cv::Mat(held & within).convertTo(trimmed, CV_32F, 1.0 / 255.0);
    trimmed = trimmed.mul(weight);
    cv::Mat kept;
    cv::Mat level = meanOver(colour.mul(threeChannels(trimmed)), trimmed, spread, kept);
    first.copyTo(level, kept < 1e-3f);
    return level;
}

// The skin's colour and shading carried smoothly across the hole, as a stretched membrane meets
// its frame: each pixel near the hole the mean of its neighbours, the skin around it held where it
// is. Whatever lies between the hole and that skin (other hair, the eye, faint hair beside the
// brow) takes no light of its own and only passes on that of the skin beyond it, so the hole meets
// the nearest skin and its light never goes past the lightest or darkest of it.
// Worked out on a copy reduced by `scale`, from the pyramid's guess.
cv::Mat skinMembrane(const cv::Mat& colour, const cv::Mat& weight, const cv::Mat& hole, const SkinFillScales& scales) {
    const double scale = scales.membrane;
    cv::Mat small = colour;
    cv::Mat smallWeight = weight;
    cv::Mat smallHole = hole;
    if (scale < 1.0) {
        // At least a pixel each way: a brow's area cut off by the photo's edge may be a single row or column.
        cv::resize(colour.mul(threeChannels(weight)), small, cv::Size(), std::max(scale, 1.0 / colour.cols),
                   std::max(scale, 1.0 / colour.rows), cv::INTER_AREA);
        cv::resize(weight, smallWeight, small.size(), 0, 0, cv::INTER_AREA);
        cv::resize(hole, smallHole, small.size(), 0, 0, cv::INTER_AREA);
        small = normalised(small, smallWeight);
    }
    const double inSmall = std::min(1.0, scale);
    const cv::Mat held = smallWeight >= float(heldSkinShare);
    const cv::Mat level = skinLevel(small, smallWeight, held, scales.level * inSmall);
    cv::Mat membrane = skinEverywhere(level, smallWeight);
    const int around = std::max(2, int(std::lround(scales.lightReach * inSmall)));
    cv::Mat nearHole;
    cv::dilate(smallHole > 0, nearHole,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * around + 1, 2 * around + 1)));
    const cv::Mat free = nearHole & ~held;
    cv::Mat taking;
    cv::Mat(held | free).convertTo(taking, CV_32F, 1.0 / 255.0);
    const cv::Mat taking3 = threeChannels(taking);
    cv::Mat share;
    cv::blur(taking, share, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    const cv::Mat share3 = threeChannels(cv::max(share, 1e-4f));
    cv::Mat averaged;
    for (int step = 0; step < membraneSteps; ++step) {
        cv::blur(membrane.mul(taking3), averaged, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        cv::divide(averaged, share3, averaged);
        averaged.copyTo(membrane, free);
    }
    if (scale < 1.0) {
        cv::resize(membrane, membrane, colour.size(), 0, 0, cv::INTER_LINEAR);
    }
    return membrane;
}

// The picture moved so that each pixel shows the one `offset` away from it, 0 where that lies outside.
cv::Mat movedBy(const cv::Mat& picture, cv::Point offset) {
    const cv::Rect whole(cv::Point(0, 0), picture.size());
    const cv::Rect shown = whole & (whole - offset);
    cv::Mat moved = cv::Mat::zeros(picture.size(), picture.type());
    if (!shown.empty()) {
        picture(shown + offset).copyTo(moved(shown));
    }
    return moved;
}

// The offsets from a hole pixel to the pixel whose detail it takes, of a few away from the hole and
// beside it: first the nearest whose shifted copy of the hole lands on the most clean skin, then,
// while some of the hole is left without clean skin, the one that lends most of what is left.
std::vector<SkinFillBase::DetailSource> cleanestSources(const cv::Mat& hole, const cv::Mat& clean, cv::Point2f away,
                                                        double reach) {
    const cv::Point2f side(-away.y, away.x);
    std::vector<cv::Point> candidates;
    for (const double distance : sourceDistances) {
        for (const double step : sourceSideSteps) {
            const cv::Point2f offset = (away * float(distance) + side * float(step)) * float(reach);
            candidates.emplace_back(cvRound(offset.x), cvRound(offset.y));
        }
    }
    std::vector<SkinFillBase::DetailSource> chosen;
    cv::Mat left = hole > 0;
    const int worthLending = std::max(1, int(leastLentShare * cv::countNonZero(left)));
    while (chosen.size() < mostSources && cv::countNonZero(left) > 0) {
        int bestLent = 0;
        cv::Point best;
        for (const cv::Point candidate : candidates) {
            const int lent = cv::countNonZero(left & movedBy(clean, candidate));
            if (lent > bestLent) {
                bestLent = lent;
                best = candidate;
            }
        }
        if (bestLent < worthLending && !chosen.empty()) {
            break;
        }
        const cv::Mat lent = left & movedBy(clean, best);
        chosen.push_back({best, cv::boundingRect(lent)});
        left &= ~lent;
    }
    return chosen;
}

// How much of the shade's light a pixel takes: none next to the lit skin, all next to the shade, and
// in between mostly the lit skin's, as the ridge curves away from the light only near the eye.
cv::Mat shadeShare(const cv::Mat& lit, const cv::Mat& shade) {
    cv::Mat toLit;
    cv::Mat toShade;
    cv::distanceTransform(~lit, toLit, cv::DIST_L2, 3);
    cv::distanceTransform(~shade, toShade, cv::DIST_L2, 3);
    cv::Mat share;
    cv::divide(toLit, cv::max(toLit + toShade, 1e-3f), share);
    return share.mul(share);
}

// What lies beyond the hole going one way from each of its pixels: the lightest of the light seen
// there, -1 where none is seen; and how many steps the pixel lies from the hole's edge that way.
struct SeenBeyond {
    cv::Mat lightest;  // CV_32F
    cv::Mat steps;     // CV_32F
};

// The lightest of `light` within `reach` pixels beyond the hole, going `direction` (of length 1)
// from each of its pixels, over the pixels of `counted` only. A hole pixel whose next step along
// `direction` stays in the hole sees what that next pixel sees, so the pixels beyond are looked at
// once for each run of the hole, not once for each of its pixels.
SeenBeyond lightestBeyond(const cv::Mat& light, const cv::Mat& hole, const cv::Mat& counted, cv::Point2f direction,
                          double reach) {
    SeenBeyond seen{cv::Mat(hole.size(), CV_32F, cv::Scalar(-1.0f)), cv::Mat(hole.size(), CV_32F, cv::Scalar(0.0f))};
    const cv::Rect inside(cv::Point(0, 0), hole.size());
    const float step = 1.0f / std::max(std::abs(direction.x), std::abs(direction.y));
    const cv::Point2f stride = direction * step;
    const auto nextOf = [&stride](cv::Point2f at) { return cv::Point(cvRound(at.x), cvRound(at.y)); };
    const auto see = [&](cv::Point pixel) {
        const cv::Point next = nextOf(cv::Point2f(pixel) + stride);
        if (inside.contains(next) && hole.at<unsigned char>(next) != 0) {
            seen.lightest.at<float>(pixel) = seen.lightest.at<float>(next);
            seen.steps.at<float>(pixel) = seen.steps.at<float>(next) + 1.0f;
            return;
        }
        float found = -1.0f;
        cv::Point2f at(next);
        for (float gone = 0; gone <= float(reach) && inside.contains(nextOf(at)); gone += step, at += stride) {
            const cv::Point beyond = nextOf(at);
            if (counted.at<unsigned char>(beyond) != 0 && hole.at<unsigned char>(beyond) == 0) {
                found = std::max(found, light.at<float>(beyond));
            }
        }
        seen.lightest.at<float>(pixel) = found;
        seen.steps.at<float>(pixel) = 1.0f;
    };
    // Each pixel after the one its next step lands on: the step is a whole pixel along the larger of
    // its two parts.
    const bool byRows = std::abs(stride.y) >= std::abs(stride.x);
    const bool backwards = byRows ? stride.y > 0 : stride.x > 0;
    const int lines = byRows ? hole.rows : hole.cols;
    const int along = byRows ? hole.cols : hole.rows;
    for (int line = 0; line < lines; ++line) {
        const int at = backwards ? lines - 1 - line : line;
        for (int i = 0; i < along; ++i) {
            const cv::Point pixel = byRows ? cv::Point(i, at) : cv::Point(at, i);
            if (hole.at<unsigned char>(pixel) != 0) {
                see(pixel);
            }
        }
    }
    return seen;
}

// The membrane brought down wherever it comes out lighter than anything right above the hole
// (forehead, shade or hair) and than the lid's skin right below it. The light that crosses the hole
// comes from the skin around it, wherever that is nearest; where the face turns away from the light
// at a brow's tail, the skin beside the tail is in shade too deep to tell from hair by its colour,
// so the tail would take the light of the brow's middle and show as a pale band. The lightest pixel
// around, not the mean, bounds it, so that skin no lighter than its surroundings keeps its light;
// the bound is carried a little past where it was found, smoothed, and never taken below the
// picture's own light, so that it holds to the hole's very end and darkens no skin beside it.
void noLighterThanAround(cv::Mat& membrane, const cv::Mat& colour, const cv::Mat& hole, const cv::Mat& lid,
                         cv::Point2f away, const SkinFillScales& scales) {
    const cv::Mat light = luminanceOf(colour);
    const cv::Mat anything(hole.size(), CV_8UC1, cv::Scalar(255));
    const cv::Mat lightest = cv::max(lightestBeyond(light, hole, anything, away, scales.lightReach).lightest,
                                     lightestBeyond(light, hole, lid, -away, scales.lightReach).lightest);
    cv::Mat found;
    cv::Mat(lightest >= 0.0f).convertTo(found, CV_32F, 1.0 / 255.0);
    if (cv::countNonZero(found) == 0) {
        return;
    }
    const cv::Mat bound = skinEverywhere(cv::max(lightest, 0.0f), found);
    cv::Mat share;
    cv::divide(cv::max(broadBlur(bound, scales.detail), broadBlur(light, scales.detail)),
               cv::max(luminanceOf(membrane), 1.0f), share);
    membrane = membrane.mul(threeChannels(cv::min(share, 1.0f)));
}

// The skin's grain: how far its light strays from its level, over the pixels of `skin`.
double grainOf(const cv::Mat& light, const cv::Mat& skin, double spread) {
    cv::Scalar mean;
    cv::Scalar spreadOfLight;
    cv::meanStdDev(light - broadBlur(light, spread), mean, spreadOfLight, skin);
    return spreadOfLight[0];
}

// The membrane brought up wherever it comes out darker than the skin right above the hole in its
// upper part and the lid's skin right below it in its lower part, the light of the two carried
// across the hole between them. The skin that lends the membrane its light lies a little way off,
// and a brow ridge facing the light is lighter right beside the brow than any of it, so the fill
// would show as a band darker than the skin on both sides. The lightest of the picture's smoothed
// light on each side, less the grain by which the lightest of a few pixels of skin lies above
// their level, tells that skin's light; the eye and hair beyond the hole tell none. Where one side
// shows no skin (the eye right below), the membrane's own light stands for it.
void noDarkerThanBothSides(cv::Mat& membrane, const cv::Mat& colour, const cv::Mat& hole, const SkinSources& sources,
                           cv::Point2f away, const SkinFillScales& scales) {
    const cv::Mat rawLight = luminanceOf(colour);
    const cv::Mat light = broadBlur(rawLight, scales.detail);
    const cv::Mat skin = sources.nearby.empty() ? cv::Mat(hole.size(), CV_8UC1, cv::Scalar(255)) : sources.nearby;
    const double reach = scales.lightReach * nearSideShare;
    const SeenBeyond above = lightestBeyond(light, hole, skin, away, reach);
    const SeenBeyond below = lightestBeyond(light, hole, skin, -away, reach);
    cv::Mat found;
    cv::Mat((above.lightest >= 0.0f) | (below.lightest >= 0.0f)).convertTo(found, CV_32F, 1.0 / 255.0);
    if (cv::countNonZero(found) == 0) {
        return;
    }
    const cv::Mat own = luminanceOf(membrane);
    cv::Mat aboveLight = own.clone();
    above.lightest.copyTo(aboveLight, above.lightest >= 0.0f);
    cv::Mat belowLight = own.clone();
    below.lightest.copyTo(belowLight, below.lightest >= 0.0f);
    cv::Mat belowShare;
    cv::divide(above.steps, cv::max(above.steps + below.steps, 1.0f), belowShare);
    const cv::Mat across = aboveLight.mul(1.0f - belowShare) + belowLight.mul(belowShare) -
                           float(lightestOverLevel * grainOf(rawLight, sources.lit, scales.level));
    const cv::Mat bound = broadBlur(skinEverywhere(cv::max(across, 0.0f), found), scales.detail);
    cv::Mat share;
    cv::divide(bound, cv::max(own, 1.0f), share);
    membrane = membrane.mul(threeChannels(cv::max(share, 1.0f)));
}

}  // namespace

cv::Mat broadBlur(const cv::Mat& picture, double sigma) {
    if (sigma < broadestDirectBlur) {
        cv::Mat blurred;
        cv::GaussianBlur(picture, blurred, cv::Size(), std::max(sigma, 0.1));
        return blurred;
    }
    return enlargedTo(blurredReduced(picture, reducedForBlur(picture.size(), sigma)), picture.size());
}

SkinFillBase skinFillBase(const cv::Mat& colour, const cv::Mat& hole, const SkinSources& sources, cv::Point2f away,
                          const SkinFillScales& scales) {
    cv::Mat weight;
    sources.lit.convertTo(weight, CV_32F, 1.0 / 255.0);
    cv::Mat membrane = skinMembrane(colour, weight, hole, scales);
    if (cv::countNonZero(sources.shade) > 0) {
        cv::Mat shadeWeight;
        sources.shade.convertTo(shadeWeight, CV_32F, 1.0 / 255.0);
        const cv::Mat fromShade = skinMembrane(colour, shadeWeight, hole, scales);
        const cv::Mat share = threeChannels(shadeShare(sources.lit, sources.shade));
        membrane = membrane.mul(cv::Scalar::all(1.0) - share) + fromShade.mul(share);
    }
    noDarkerThanBothSides(membrane, colour, hole, sources, away, scales);
    noLighterThanAround(membrane, colour, hole, sources.shade, away, scales);

    SkinFillBase made;
    cv::GaussianBlur(colour, made.smooth, cv::Size(), scales.detail);

    // Beyond the hole the base turns into the picture's own light, whatever the membrane made there.
    const int edge = std::max(1, int(std::lround(scales.edge)));
    cv::Mat inHole;
    cv::dilate(hole, inHole, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * edge + 1, 2 * edge + 1)));
    inHole.convertTo(inHole, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(inHole, inHole, cv::Size(), std::max(1.0, scales.edge));
    const cv::Mat share = threeChannels(inHole);
    made.base = membrane.mul(share) + made.smooth.mul(cv::Scalar::all(1.0) - share);

    // Detail is clean only away from anything that is not skin: a hair's halo is detail too.
    const int margin = std::max(1, int(std::ceil(2 * scales.detail)));
    cv::erode(sources.texture, made.clean,
              cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * margin + 1, 2 * margin + 1)));
    made.sources = cleanestSources(hole, made.clean, away, scales.reach);
    made.detailLevelSpread = detailLevelShare * scales.detail;
    return made;
}

cv::Mat withDetail(const cv::Mat& colour, const SkinFillBase& base) {
    const cv::Mat detail = colour - base.smooth;
    cv::Mat lentDetail = cv::Mat::zeros(colour.size(), CV_32FC3);
    cv::Mat lent = cv::Mat::zeros(colour.size(), CV_8UC1);
    const cv::Rect whole(cv::Point(0, 0), colour.size());
    for (const SkinFillBase::DetailSource& source : base.sources) {
        const cv::Rect shown = whole & (whole - source.offset);
        if (shown.empty()) {
            continue;
        }
        const cv::Mat taken = base.clean(shown + source.offset) & ~lent(shown);
        detail(shown + source.offset).copyTo(lentDetail(shown), taken);
        lent(shown) |= taken;
    }
    // The detail only adds grain: what it holds of light or shade around a pixel (a glint, the edge
    // of a patch it comes from) goes, so that it never moves the fill off the skin's level.
    cv::Mat lentWeight;
    lent.convertTo(lentWeight, CV_32F, 1.0 / 255.0);
    cv::Mat found;
    const cv::Mat detailLevel = meanOver(lentDetail, lentWeight, base.detailLevelSpread, found);
    cv::subtract(lentDetail, detailLevel, lentDetail, lent);
    return base.base + lentDetail;
}

cv::Mat skinFill(const cv::Mat& bgr, const cv::Mat& hole, const SkinSources& sources, cv::Point2f away,
                 const SkinFillScales& scales) {
    cv::Mat colour;
    bgr.convertTo(colour, CV_32FC3);
    return withDetail(colour, skinFillBase(colour, hole, sources, away, scales));
}

}  // namespace refserver

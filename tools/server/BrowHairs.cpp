#include "server/BrowHairs.h"

#include "server/MaskedPixels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace refserver {

namespace {

// How far above and below its landmark line a part of the brow reaches, in brow lengths, at its
// head and at its tail; in between it narrows evenly. The landmarks run along the brow's upper
// half, so its hairs reach a little above them and well below, and brows thin towards the tail.
struct Reach {
    double aboveAtHead;
    double aboveAtTail;
    double belowAtHead;
    double belowAtTail;
};

constexpr Reach regionReach{0.14, 0.10, 0.28, 0.18};  // wherever the brow's hairs may be
constexpr Reach bodyReach{0.03, 0.02, 0.28, 0.18};    // hair running on out of the region counts only here
constexpr Reach coreReach{0.0, 0.0, 0.14, 0.09};      // where the surest of its hairs lie
constexpr Reach shadeReach{0.0, 0.0, 2.0, 2.0};       // from the line down: the ridge and the eye socket

// Fractions of the brow's length.
constexpr double regionBeyondEnds = 0.08;
constexpr double lidClearance = 0.035;  // above the upper lid: its lashes
constexpr double lashes = 0.05;         // around the eye
constexpr double areaAbove = 0.75;      // the skin above, where a removal finds texture to copy
constexpr double areaAround = 0.30;
constexpr double farBeyondRegion = 0.10;
constexpr double skinLevelReach = 0.22;  // wider than any brow is thick
constexpr double joinHairs = 0.02;
constexpr double dropSpecks = 0.008;
constexpr double growEdge = 0.02;
constexpr double creaseReach = 0.12;     // above the eye's keep-out line: where its crease may run
constexpr double browReachOverLid = 0.40;  // above that line: how far up a brow resting on it may reach
constexpr double thickestCrease = 0.05;
constexpr double shortestCrease = 0.25;  // along the lid: a hair lying on it spans less
constexpr double creaseStep = 0.03;      // the most its height above the lid changes from one column to the next
constexpr double smallestCreasePixels = 2.0;  // the least width a crease of the thickest kind takes
constexpr double faintHairReach = 0.05;  // beyond the brow as found
constexpr double smallestHairPatch = 0.08;  // side of a square of hair
constexpr double skinLevelDetail = 60.0;  // pixels along the brow at which the skin level is found

// Darkness against the skin level: 0 for skin as bright as the skin around it.
constexpr double weakMargin = 0.05;
constexpr double strongMargin = 0.10;
constexpr double weakShare = 0.4;          // of the darkness that parts brow from skin
constexpr double gapLighter = 0.03;  // than both the crease below it and the brow above it
constexpr double darkestGap = 0.5;   // of the crease's darkness: the gap is skin, not a lighter patch of brow
constexpr double brighterThanSkin = 0.15;  // a background or a glare
constexpr double skinColourSpread = 16.0;  // of the chroma's two channels together, out of 255
constexpr double skinHueSpread = 15.0;     // degrees either side of the skin's median hue
constexpr double leastHueChroma = 4.0;     // out of 255: below it a pixel's hue is the noise's
constexpr double shadedChromaShare = 0.5;  // of the skin's median chroma: the least its hue test takes

using Polygon = std::vector<cv::Point2f>;

struct BrowGeometry {
    std::array<cv::Point2f, 5> line;  // head to tail
    std::array<cv::Point2f, 6> eye;
    cv::Point2f down;
    double length;
};

cv::Point2f unit(cv::Point2f vector) {
    const double norm = cv::norm(vector);
    return norm > 0 ? vector / float(norm) : cv::Point2f(0, 0);
}

// The band from `reach` above the landmark line to `reach` below, carried on past both ends by
// `beyond` brow lengths.
Polygon bandAlong(const BrowGeometry& brow, const Reach& reach, double beyond) {
    std::vector<std::pair<cv::Point2f, double>> along;  // points of the line and how far from head to tail
    along.emplace_back(brow.line[0] + unit(brow.line[0] - brow.line[1]) * float(beyond * brow.length), 0.0);
    for (std::size_t i = 0; i < brow.line.size(); ++i) {
        along.emplace_back(brow.line[i], double(i) / double(brow.line.size() - 1));
    }
    along.emplace_back(brow.line[4] + unit(brow.line[4] - brow.line[3]) * float(beyond * brow.length), 1.0);
    Polygon upper;
    Polygon lower;
    for (const auto& [point, t] : along) {
        const double above = reach.aboveAtHead + (reach.aboveAtTail - reach.aboveAtHead) * t;
        const double below = reach.belowAtHead + (reach.belowAtTail - reach.belowAtHead) * t;
        upper.push_back(point - brow.down * float(above * brow.length));
        lower.push_back(point + brow.down * float(below * brow.length));
    }
    upper.insert(upper.end(), lower.rbegin(), lower.rend());
    return upper;
}

// Everything below a line just above the upper lid, out past both corners of the eye.
Polygon eyeKeepOut(const BrowGeometry& brow) {
    const cv::Point2f above = -brow.down * float(lidClearance * brow.length);
    const cv::Point2f halfEye = (brow.eye[3] - brow.eye[0]) * 0.5f;
    const cv::Point2f deep = brow.down * float(brow.length);
    const cv::Point2f beyondOneCorner = brow.eye[0] - halfEye + above;
    const cv::Point2f beyondOtherCorner = brow.eye[3] + halfEye + above;
    return {beyondOneCorner,   brow.eye[1] + above,      brow.eye[2] + above,
            beyondOtherCorner, beyondOtherCorner + deep, beyondOneCorner + deep};
}

cv::Mat drawn(cv::Size size, const Polygon& polygon, cv::Point origin, int value = 255, int background = 0) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(background));
    std::vector<cv::Point> points;
    for (const cv::Point2f& point : polygon) {
        points.emplace_back(cv::Point(cvRound(point.x), cvRound(point.y)) - origin);
    }
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{points}, cv::Scalar(value), cv::LINE_8);
    return mask;
}

cv::Mat disc(double radius) {
    const int r = std::max(1, int(std::lround(radius)));
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1));
}

cv::Mat grown(const cv::Mat& mask, double radius) {
    cv::Mat result;
    cv::dilate(mask, result, disc(radius));
    return result;
}

// The brightness the skin has around each pixel: the grey image with everything darker and
// smaller than a brow's thickness closed over, then smoothed. Found on a reduced copy.
cv::Mat skinLevel(const cv::Mat& gray, double browLength) {
    const double scale = std::min(1.0, skinLevelDetail / browLength);
    // At least a pixel each way: at the photo's edge a brow's area may be a single row high.
    const cv::Size reduced(std::max(1, int(std::lround(gray.cols * scale))),
                           std::max(1, int(std::lround(gray.rows * scale))));
    cv::Mat small;
    cv::resize(gray, small, reduced, 0, 0, cv::INTER_AREA);
    const double reach = std::max(2.0, skinLevelReach * browLength * scale);
    cv::morphologyEx(small, small, cv::MORPH_CLOSE, disc(reach));
    cv::Mat level;
    small.convertTo(level, CV_32F);
    cv::GaussianBlur(level, level, cv::Size(), reach / 4.0);
    cv::resize(level, level, gray.size(), 0, 0, cv::INTER_LINEAR);
    return level;
}

cv::Mat darknessAgainstSkin(const cv::Mat& bgr, double browLength) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    cv::Mat level = skinLevel(gray, browLength);
    cv::Mat smooth;
    gray.convertTo(smooth, CV_32F);
    cv::GaussianBlur(smooth, smooth, cv::Size(), std::max(0.7, 0.004 * browLength));
    cv::Mat darkness = 1.0f - smooth / cv::max(level, 1.0f);
    return darkness;
}

struct Thresholds {
    float weak;
    float strong;
};

// The region holds skin and brow: the darkness that parts them best (Otsu's threshold, which makes
// the spread within both parts smallest) is surely brow; somewhat less than that still is, where it
// touches brow. Neither falls below a floor that skin's own texture stays under.
Thresholds thresholdsFor(const cv::Mat& darkness, const cv::Mat& where) {
    const std::vector<float> values = pixelsUnder<float>(darkness, where);
    if (values.empty()) {
        return {float(weakMargin), float(strongMargin)};
    }
    constexpr int bins = 128;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    const double from = *lowest;
    const double step = std::max(1e-6, double(*highest - *lowest) / bins);
    std::array<double, bins> histogram{};
    for (const float value : values) {
        histogram[std::size_t(std::min(bins - 1, int((value - from) / step)))] += 1.0;
    }
    double total = 0;
    double totalSum = 0;
    for (int bin = 0; bin < bins; ++bin) {
        total += histogram[std::size_t(bin)];
        totalSum += bin * histogram[std::size_t(bin)];
    }
    double below = 0;
    double belowSum = 0;
    double bestSpread = -1;
    int best = 0;
    for (int bin = 0; bin < bins - 1; ++bin) {
        below += histogram[std::size_t(bin)];
        belowSum += bin * histogram[std::size_t(bin)];
        const double above = total - below;
        if (below == 0 || above == 0) {
            continue;
        }
        const double difference = belowSum / below - (totalSum - belowSum) / above;
        const double between = below * above * difference * difference;
        if (between > bestSpread) {
            bestSpread = between;
            best = bin;
        }
    }
    const double parting = from + (best + 1) * step;
    return {float(std::max(weakMargin, weakShare * parting)), float(std::max(strongMargin, parting))};
}

// Hair grown from the surest brow pixels through everything dark that touches them. What runs on
// far out of the region is some other hair (or a frame) merged with the brow: of it only the part
// over the brow's body is taken.
cv::Mat grownFromSeeds(const cv::Mat& dark, const cv::Mat& seeds, const cv::Mat& region, const cv::Mat& body,
                       const cv::Mat& nearRegion) {
    cv::Mat labels;
    const int count = cv::connectedComponents(dark, labels, 8, CV_32S);
    std::vector<unsigned char> seeded(std::size_t(count), 0);
    std::vector<unsigned char> runsOn(std::size_t(count), 0);
    for (int y = 0; y < labels.rows; ++y) {
        for (int x = 0; x < labels.cols; ++x) {
            const int label = labels.at<int>(y, x);
            if (label == 0) {
                continue;
            }
            seeded[std::size_t(label)] |= seeds.at<unsigned char>(y, x) != 0;
            runsOn[std::size_t(label)] |= nearRegion.at<unsigned char>(y, x) == 0;
        }
    }
    cv::Mat hairs = cv::Mat::zeros(dark.size(), CV_8UC1);
    for (int y = 0; y < labels.rows; ++y) {
        for (int x = 0; x < labels.cols; ++x) {
            const auto label = std::size_t(labels.at<int>(y, x));
            if (label != 0 && seeded[label] != 0) {
                const cv::Mat& limit = runsOn[label] != 0 ? body : region;
                hairs.at<unsigned char>(y, x) = limit.at<unsigned char>(y, x);
            }
        }
    }
    return hairs;
}

// Hairs joined with the skin between them, holes filled, specks dropped.
cv::Mat cleaned(const cv::Mat& hairs, double browLength) {
    cv::Mat brow;
    cv::morphologyEx(hairs, brow, cv::MORPH_CLOSE, disc(joinHairs * browLength));
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(brow, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::drawContours(brow, outlines, -1, cv::Scalar(255), cv::FILLED);
    cv::morphologyEx(brow, brow, cv::MORPH_OPEN, disc(std::max(1.0, dropSpecks * browLength)));
    return brow;
}

// 255 on the pixels whose label (of `labels`, CV_32S) is marked in `marked`.
cv::Mat maskOfLabels(const cv::Mat& labels, const std::vector<bool>& marked) {
    cv::Mat mask(labels.size(), CV_8UC1);
    for (int y = 0; y < labels.rows; ++y) {
        for (int x = 0; x < labels.cols; ++x) {
            mask.at<unsigned char>(y, x) = marked[std::size_t(labels.at<int>(y, x))] ? 255 : 0;
        }
    }
    return mask;
}

// The patches of `darkBeyond` that are too large for a pore, a mole or a crease's end and that
// run on out of the area, as hair does and a mark on the skin does not.
cv::Mat hairBeyond(const cv::Mat& darkBeyond, double browLength) {
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(darkBeyond, labels, stats, centroids, 8, CV_32S);
    const double least = smallestHairPatch * browLength * smallestHairPatch * browLength;
    std::vector<bool> hair(std::size_t(count), false);
    for (int label = 1; label < count; ++label) {
        const int left = stats.at<int>(label, cv::CC_STAT_LEFT);
        const int top = stats.at<int>(label, cv::CC_STAT_TOP);
        const bool runsOn = left == 0 || top == 0 || left + stats.at<int>(label, cv::CC_STAT_WIDTH) == labels.cols ||
                            top + stats.at<int>(label, cv::CC_STAT_HEIGHT) == labels.rows;
        hair[std::size_t(label)] = runsOn && stats.at<int>(label, cv::CC_STAT_AREA) >= least;
    }
    return maskOfLabels(labels, hair);
}

// Head hair and all that lies beyond it as seen from the brow: what `otherHair` (its edges joined)
// cuts off from the brow. Inside a wide fringe the hair is as dark as the hair around it, so it
// passes for skin by its darkness alone; yet it lies beyond the fringe's edge.
cv::Mat headHairBeyond(const cv::Mat& otherHair, const cv::Mat& brow, double browLength) {
    const cv::Mat open = ~grown(otherHair, joinHairs * browLength);
    cv::Mat labels;
    const int count = cv::connectedComponents(open, labels, 4, CV_32S);
    std::vector<bool> unreached(std::size_t(count), true);
    unreached[0] = false;
    for (int y = 0; y < labels.rows; ++y) {
        for (int x = 0; x < labels.cols; ++x) {
            if (brow.at<unsigned char>(y, x) != 0) {
                unreached[std::size_t(labels.at<int>(y, x))] = false;
            }
        }
    }
    return maskOfLabels(labels, unreached) | otherHair;
}

// The picture's luma and its two chroma channels.
std::vector<cv::Mat> ycrcbOf(const cv::Mat& bgr) {
    cv::Mat ycrcb;
    cv::cvtColor(bgr, ycrcb, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> channels;
    cv::split(ycrcb, channels);
    return channels;
}

// The pixels whose colour, light apart, lies near the median colour of the `likely` skin.
cv::Mat ofSkinColour(const std::vector<cv::Mat>& channels, const cv::Mat& likely) {
    const auto median = [&likely](const cv::Mat& channel) {
        std::vector<unsigned char> values = pixelsUnder<unsigned char>(channel, likely);
        return values.empty() ? 128.0 : double(quantileOf(values, 0.5));
    };
    cv::Mat red;
    cv::Mat blue;
    cv::absdiff(channels[1], cv::Scalar(median(channels[1])), red);
    cv::absdiff(channels[2], cv::Scalar(median(channels[2])), blue);
    return (red + blue) <= skinColourSpread;
}

// The pixels whose hue lies near the median hue of the `likely` skin, whatever their light: shade
// shrinks the skin's chroma and a highlight pales it, so that a side-lit face's shaded skin fails
// the colour test of its lit skin, yet both keep their hue. Grey has no hue to speak of, and hair
// of the skin's hue differs from skin in deep shade only in being darker than the skin around it,
// which the brow's own test sees only near the brow: so a pixel needs some of the skin's chroma.
cv::Mat ofSkinHue(const std::vector<cv::Mat>& channels, const cv::Mat& likely) {
    cv::Mat red;
    cv::Mat blue;
    channels[1].convertTo(red, CV_32F, 1.0, -128.0);
    channels[2].convertTo(blue, CV_32F, 1.0, -128.0);
    cv::Mat chroma;
    cv::Mat hue;
    cv::cartToPolar(blue, red, chroma, hue, true);
    std::vector<float> chromas = pixelsUnder<float>(chroma, likely);
    const float least = std::max(float(leastHueChroma),
                                 chromas.empty() ? 0.0f : float(shadedChromaShare) * quantileOf(chromas, 0.5));
    std::vector<float> hues = pixelsUnder<float>(hue, likely & (chroma >= least));
    if (hues.empty()) {
        return cv::Mat::zeros(likely.size(), CV_8UC1);
    }
    const float median = quantileOf(hues, 0.5);
    cv::Mat apart;
    cv::absdiff(hue, cv::Scalar(median), apart);
    cv::min(apart, 360.0f - apart, apart);
    return (apart <= float(skinHueSpread)) & (chroma >= least);
}

cv::Mat eyeOf(const BrowGeometry& brow, cv::Size size, cv::Point origin) {
    std::vector<cv::Point> outline;
    for (const cv::Point2f& point : brow.eye) {
        outline.emplace_back(cv::Point(cvRound(point.x), cvRound(point.y)) - origin);
    }
    cv::Mat eye = cv::Mat::zeros(size, CV_8UC1);
    cv::fillConvexPoly(eye, outline, cv::Scalar(255));
    return eye;
}

BrowGeometry geometryOf(const FaceLandmarks& landmarks, BrowSide side) {
    return {browFromHeadToTail(landmarks, side), eyeBelow(landmarks, side), faceDown(landmarks),
            browLength(landmarks)};
}

cv::Rect areaAroundRegion(const Polygon& regionOutline, double length, cv::Size photoSize) {
    const cv::Rect regionBox = cv::boundingRect(regionOutline);
    const int around = int(std::lround(areaAround * length));
    const int above = int(std::lround(areaAbove * length));
    return cv::Rect(regionBox.x - around, regionBox.y - above, regionBox.width + 2 * around,
                    regionBox.height + above + around) &
           cv::Rect(cv::Point(0, 0), photoSize);
}

// The first row of the eye's keep-out region in a column, or the area's height if none lies in it.
int keepOutRow(const cv::Mat& eyeClear, int column) {
    int row = 0;
    while (row < eyeClear.rows && eyeClear.at<unsigned char>(row, column) != 0) {
        ++row;
    }
    return row;
}

// The way up the face that climbs one row a step.
cv::Point2f rowUp(cv::Point2f down) { return -down * (1.0f / std::max(std::abs(down.y), 1e-3f)); }

// The lighter gap that parts a lid's crease from the brow above it, in one column: how many steps
// above the eye's keep-out line it lies, 0 where no crease is seen, and how dark it is.
struct CreaseGap {
    int height = 0;
    float darkness = 0.0f;
};

// Walking up from the lid, the crease is the first dark line, thin, and the brow the next, with a
// lighter gap between them; a brow resting on the lid, or a hair hanging from it, shows no such gap.
std::vector<CreaseGap> creaseGaps(const cv::Mat& darkness, const cv::Mat& eyeClear, cv::Point2f down,
                                  double browLength) {
    std::vector<CreaseGap> gaps(std::size_t(darkness.cols));
    const int creaseTop = std::max(2, int(std::lround(creaseReach * browLength)));
    const int browTop = std::max(creaseTop + 2, int(std::lround(browReachOverLid * browLength)));
    const int thickest = std::max(2, int(std::lround(thickestCrease * browLength)));
    const cv::Point2f up = rowUp(down);
    for (int x = 0; x < darkness.cols; ++x) {
        const int lid = keepOutRow(eyeClear, x);
        if (lid == darkness.rows || lid == 0) {
            continue;
        }
        std::vector<float> profile;  // darkness from just above the keep-out line upwards
        for (int step = 1; step <= browTop; ++step) {
            const cv::Point at(cvRound(float(x) + up.x * float(step)), cvRound(float(lid) + up.y * float(step)));
            if (at.x < 0 || at.y < 0 || at.x >= darkness.cols || at.y >= darkness.rows) {
                break;
            }
            profile.push_back(darkness.at<float>(at));
        }
        const int count = int(profile.size());
        if (count < 3) {
            continue;
        }
        // The crease's darkest point, the lightest point above it, and the brow's darkest beyond.
        int crease = 0;
        for (int i = 1; i < std::min(count, creaseTop); ++i) {
            if (profile[std::size_t(i)] > profile[std::size_t(crease)]) {
                crease = i;
            }
        }
        int gap = crease;
        while (gap + 1 < count && profile[std::size_t(gap + 1)] <= profile[std::size_t(gap)]) {
            ++gap;
        }
        const float lightest = profile[std::size_t(gap)];
        const float brow = *std::max_element(profile.begin() + gap, profile.end());
        const float darkest = profile[std::size_t(crease)];
        if (gap > crease && gap - crease <= thickest && darkest - lightest >= gapLighter &&
            lightest <= float(darkestGap) * darkest && brow - lightest >= gapLighter) {
            gaps[std::size_t(x)] = {gap + 1, lightest};
        }
    }
    return gaps;
}

// The lid's crease and the lid below it down to the keep-out line, where the crease runs on
// smoothly across enough columns to be the crease and not a hair or a pore. A column or two where
// the skin's grain hides the crease does not break it; one where a hair crosses the gap does. On a
// brow so small that a crease and the gap above it take less than a couple of pixels each, nothing
// tells a crease from the brow's own edge: none is looked for.
cv::Mat creaseAndBelow(const cv::Mat& darkness, const cv::Mat& eyeClear, cv::Point2f down, double browLength) {
    if (thickestCrease * browLength < smallestCreasePixels) {
        return cv::Mat::zeros(darkness.size(), CV_8UC1);
    }
    const std::vector<CreaseGap> found = creaseGaps(darkness, eyeClear, down, browLength);
    const int shortest = std::max(3, int(std::lround(shortestCrease * browLength)));
    const int step = std::max(1, int(std::lround(creaseStep * browLength)));
    const cv::Point2f up = rowUp(down);
    const auto lidPoint = [&](int column, int height) {
        return cv::Point2f(float(column), float(keepOutRow(eyeClear, column))) + up * float(height);
    };
    std::vector<CreaseGap> gaps = found;
    // Whether the gap found at `from` runs on, light, through the columns up to `to`.
    const auto runsOn = [&](int from, int to) {
        const CreaseGap& gap = gaps[std::size_t(from)];
        if (to - from > step + 1 || std::abs(found[std::size_t(to)].height - gap.height) > step) {
            return false;
        }
        for (int column = from + 1; column < to; ++column) {
            const cv::Point at(lidPoint(column, gap.height));
            if (!cv::Rect(cv::Point(0, 0), darkness.size()).contains(at) ||
                darkness.at<float>(at) > gap.darkness + float(gapLighter)) {
                return false;
            }
        }
        return true;
    };
    cv::Mat lid = cv::Mat::zeros(darkness.size(), CV_8UC1);
    const auto keep = [&](int first, int last) {
        if (last - first + 1 < shortest) {
            return;
        }
        for (int column = first; column <= last; ++column) {
            const cv::Point2f from = lidPoint(column, 0);
            cv::line(lid, from, from + up * float(gaps[std::size_t(column)].height - 1), cv::Scalar(255));
        }
    };
    int first = -1;
    int previous = -1;
    for (int x = 0; x < int(found.size()); ++x) {
        if (found[std::size_t(x)].height == 0) {
            continue;
        }
        if (previous >= 0 && runsOn(previous, x)) {
            std::fill(gaps.begin() + previous + 1, gaps.begin() + x, gaps[std::size_t(previous)]);
        } else {
            if (first >= 0) {
                keep(first, previous);
            }
            first = x;
        }
        previous = x;
    }
    if (first >= 0) {
        keep(first, previous);
    }
    return lid & eyeClear;
}

}  // namespace

cv::Rect browArea(const FaceLandmarks& landmarks, BrowSide side, cv::Size photoSize) {
    const BrowGeometry brow = geometryOf(landmarks, side);
    return areaAroundRegion(bandAlong(brow, regionReach, regionBeyondEnds), brow.length, photoSize);
}

BrowHairs findBrowHairs(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks, BrowSide side) {
    const BrowGeometry brow = geometryOf(landmarks, side);
    const double length = brow.length;
    const Polygon regionOutline = bandAlong(brow, regionReach, regionBeyondEnds);
    BrowHairs found;
    found.area = areaAroundRegion(regionOutline, length, bgrPhoto.size());
    if (found.area.empty()) {
        return found;
    }
    const cv::Size size = found.area.size();
    const cv::Point origin = found.area.tl();

    found.eyeClear = drawn(size, eyeKeepOut(brow), origin, 0, 255);
    const cv::Mat region = drawn(size, regionOutline, origin) & found.eyeClear;
    const cv::Mat body = drawn(size, bandAlong(brow, bodyReach, 0.0), origin) & found.eyeClear;
    const cv::Mat core = drawn(size, bandAlong(brow, coreReach, 0.0), origin) & found.eyeClear;

    const cv::Mat darkness = darknessAgainstSkin(bgrPhoto(found.area), length);
    const Thresholds thresholds = thresholdsFor(darkness, region);
    const cv::Mat dark = (darkness > thresholds.weak) & found.eyeClear;
    const cv::Mat seeds = (darkness > thresholds.strong) & core;
    // The lid's crease may run so close below the brow that the brow's test takes it with it.
    found.lid = creaseAndBelow(darkness, found.eyeClear, brow.down, length);
    const cv::Mat hairs =
        grownFromSeeds(dark & ~found.lid, seeds, region, body, grown(region, farBeyondRegion * length));
    const cv::Mat browAsFound = cleaned(hairs, length) & region & ~found.lid;
    found.hairs = grown(browAsFound, growEdge * length) & found.eyeClear & ~found.lid;

    // The brow lies on the brow ridge, lit as the forehead is; the lid below lies in the shade of
    // the ridge. So the skin that lends the fill its light and detail is that above and beside the
    // brow, and the lid's skin lends only the lowest part of the fill its light.
    const cv::Mat belowRidge = drawn(size, bandAlong(brow, shadeReach, regionBeyondEnds), origin);
    // Hair above and beside the brow that is no part of it: as dark as the brow, apart from it, and
    // running on out of the area (a fringe, the hair line, the temples).
    const cv::Mat apart = ~browAsFound & ~belowRidge;
    found.otherHair = hairBeyond((darkness > thresholds.strong) & apart, length);
    const cv::Mat notHeadHair = ~headHairBeyond(found.otherHair, found.hairs, length);
    // Skin, but not what is far brighter than skin around it nor what has another colour: the
    // background beside a face, a flash's glare.
    const cv::Mat skinLike = (darkness <= thresholds.weak) & (darkness >= -float(brighterThanSkin));
    const std::vector<cv::Mat> ycrcb = ycrcbOf(bgrPhoto(found.area));
    const cv::Mat ofSkin = ofSkinColour(ycrcb, skinLike);
    found.skin = skinLike & ofSkin & notHeadHair & ~grown(found.hairs, growEdge * length) & ~belowRidge;
    // Hair too faint to count as brow darkens the skin right beside it, so the light is taken a
    // little way off; the eye, its lashes and its crease lend none. Skin in shade lends its light
    // too, whatever its chroma, so that a brow on the shaded side of a face is filled at its level.
    const cv::Mat lending = (ofSkin | ofSkinHue(ycrcb, skinLike)) & notHeadHair &
                            (darkness >= -float(brighterThanSkin)) &
                            ~grown(found.hairs, faintHairReach * length) &
                            ~grown(eyeOf(brow, size, origin), lashes * length);
    // Above and beside the brow the light is that of all the skin that the brow's own test does not
    // take for hair, shaded or not; the lid's skin lies in the shade of the ridge by nature, and is
    // skin as long as it is not as dark as the brow.
    found.litSkin = lending & (darkness <= thresholds.weak) & ~belowRidge;
    found.shade = lending & (darkness <= thresholds.strong) & belowRidge;
    return found;
}

}  // namespace refserver

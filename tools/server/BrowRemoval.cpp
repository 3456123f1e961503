#include "server/BrowRemoval.h"

#include "server/BrowHairs.h"
#include "server/SkinFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace refserver {

namespace {

// Fractions of the brow's length.
constexpr double featherWidth = 0.03;
constexpr double narrowestFeather = 2.5;  // pixels: below it an edge shows however small the face
constexpr double sourceReach = 0.55;      // how far above the brow the skin whose texture it takes may lie
constexpr double lightReach = 0.3;        // how far from the brow the skin whose light it takes may lie
constexpr double skinLevelSpread = 0.08;  // wider than the faint hair beside a brow
constexpr double detailScale = 0.025;
constexpr double smallestDetailScale = 1.5;  // pixels
constexpr double membraneDetail = 32.0;      // pixels along the brow: the skin's light changes no faster
constexpr double darkeningTaken = 6.0;       // grey levels the fill may lie below the photo and still count
constexpr double lightenFade = 5.0;          // grey levels over which it stops counting
constexpr double deepestDarkening = 20.0;    // grey levels: a glint far lighter than skin is toned down, not put out
constexpr double lightJudged = 0.1;          // wider than a glint: the light of an area, not of its grain
// Pixels: a longer brow is found, and its fill's base worked out, on a reduced copy of its area, as
// neither gains anything from more pixels than a selfie gives its brows; only the skin's fine
// detail is taken at the photo's own size.
constexpr double longestWorkedBrow = 180.0;

SkinFillScales fillScales(double length) {
    return {std::max(smallestDetailScale, detailScale * length), std::max(narrowestFeather, featherWidth * length),
            std::min(1.0, membraneDetail / length), sourceReach * length, lightReach * length,
            skinLevelSpread * length};
}

SkinSources sourcesOf(const BrowHairs& brow) {
    return {brow.skin, brow.litSkin, brow.shade, brow.eyeClear & ~brow.otherHair};
}

cv::Mat grownBy(const cv::Mat& mask, int pixels) {
    cv::Mat grown;
    cv::dilate(mask, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * pixels + 1, 2 * pixels + 1)));
    return grown;
}

// How much of the fill replaces the photo: all of it over the brow, fading to nothing a little
// beyond, and never reaching into the eye or into hair beyond the brow.
cv::Mat fillWeight(const BrowHairs& brow, double feather) {
    const cv::Mat wider = grownBy(brow.hairs, int(std::ceil(feather)));
    cv::Mat weight;
    wider.convertTo(weight, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(weight, weight, cv::Size(), feather);
    // Hair beyond the brow and the lid's crease are left whole: the fill has faded out before it reaches them.
    const double fade = std::max(1.0, feather / 2.0);
    cv::Mat clear = brow.eyeClear & ~grownBy(brow.otherHair | brow.lid, int(std::ceil(fade)));
    clear.convertTo(clear, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(clear, clear, cv::Size(), fade);
    return weight.mul(clear);
}

cv::Mat luminance(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::transform(bgr, gray, cv::Matx13f(0.114f, 0.587f, 0.299f));
    return gray;
}

// Brow hair is darker than the skin it grows on, so removing it lightens: where the fill comes out
// clearly darker than the photo (a highlight on the brow ridge, skin whose light the fill misjudges),
// the photo stays, fading over a few grey levels so that no edge appears. The light is judged over
// an area, not pixel by pixel: a glint or a pale pore amid the brow would otherwise stay behind as
// a pale fleck on the filled skin.
void blendIn(cv::Mat& area, const cv::Mat& fill, const cv::Mat& weight, double browLength) {
    const double smoothing = std::max(1.0, lightJudged * browLength);
    cv::Mat photo;
    area.convertTo(photo, CV_32FC3);
    const cv::Mat lighter = broadBlur(luminance(fill) - luminance(photo), smoothing);
    cv::Mat lightens;
    cv::min(cv::max((lighter + float(darkeningTaken + lightenFade)) / float(lightenFade), 0.0f), 1.0f, lightens);
    const cv::Mat share = weight.mul(lightens);
    cv::Mat share3;
    cv::merge(std::vector<cv::Mat>{share, share, share}, share3);
    const cv::Mat darkest = area - cv::Scalar::all(deepestDarkening);
    const cv::Mat blended = photo + (fill - photo).mul(share3);
    blended.convertTo(area, CV_8UC3);
    cv::max(area, darkest, area);
}

void removeBrow(cv::Mat& photo, const FaceLandmarks& landmarks, BrowSide side) {
    const BrowHairs brow = findBrowHairs(photo, landmarks, side);
    if (brow.area.empty() || cv::countNonZero(brow.hairs) == 0) {
        return;
    }
    cv::Mat area = photo(brow.area);
    const SkinFillScales scales = fillScales(browLength(landmarks));
    const cv::Mat fill = skinFill(area, brow.hairs, sourcesOf(brow), -faceDown(landmarks), scales);
    blendIn(area, fill, fillWeight(brow, scales.edge), browLength(landmarks));
}

// The landmarks of a photo's `area` once it is resized by `scale` (x and y).
FaceLandmarks landmarksInReduced(const FaceLandmarks& landmarks, cv::Rect area, cv::Point2f scale) {
    FaceLandmarks reduced = landmarks;
    for (cv::Point2f& point : reduced.points) {
        const cv::Point2f inArea = point - cv::Point2f(area.tl()) + cv::Point2f(0.5f, 0.5f);
        point = cv::Point2f(inArea.x * scale.x, inArea.y * scale.y) - cv::Point2f(0.5f, 0.5f);
    }
    return reduced;
}

// A copy reduced by `scale` enlarged again, over `part` of the picture it was reduced from.
cv::Mat enlargedOver(const cv::Mat& reduced, cv::Point2f scale, cv::Rect part) {
    const cv::Matx23d toReduced(scale.x, 0, (part.x + 0.5) * scale.x - 0.5, 0, scale.y, (part.y + 0.5) * scale.y - 0.5);
    cv::Mat enlarged;
    cv::warpAffine(reduced, enlarged, toReduced, part.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return enlarged;
}

// `within` at full size: the reduced copy's `rect` grown by a pixel of it on every side.
cv::Rect enlargedRect(cv::Rect rect, cv::Point2f scale, cv::Rect within) {
    const int left = int(std::floor((rect.x - 1) / scale.x));
    const int top = int(std::floor((rect.y - 1) / scale.y));
    const int right = int(std::ceil((rect.br().x + 1) / scale.x));
    const int bottom = int(std::ceil((rect.br().y + 1) / scale.y));
    return cv::Rect(left, top, right - left, bottom - top) & within;
}

// A long brow: its hairs, its skin and the fill's base found on a copy of its area reduced by
// `scale`, then enlarged and laid under the fine detail of the photo's own skin. Only where the
// fill reaches, and the skin it takes its detail from, is worked at full size.
void removeLongBrow(cv::Mat& photo, const FaceLandmarks& landmarks, BrowSide side, double scale) {
    const cv::Rect area = browArea(landmarks, side, photo.size());
    if (area.empty()) {
        return;
    }
    const cv::Size reducedSize(std::max(1, int(std::lround(area.width * scale))),
                               std::max(1, int(std::lround(area.height * scale))));
    cv::Mat reduced;
    cv::resize(photo(area), reduced, reducedSize, 0, 0, cv::INTER_AREA);
    const cv::Point2f reducedBy(float(reducedSize.width) / float(area.width),
                                float(reducedSize.height) / float(area.height));
    const FaceLandmarks reducedLandmarks = landmarksInReduced(landmarks, area, reducedBy);
    const BrowHairs brow = findBrowHairs(reduced, reducedLandmarks, side);
    if (brow.area.empty() || cv::countNonZero(brow.hairs) == 0) {
        return;
    }
    cv::Mat colour;
    reduced(brow.area).convertTo(colour, CV_32FC3);
    const SkinFillScales scales = fillScales(browLength(reducedLandmarks));
    const SkinFillBase reducedBase =
        skinFillBase(colour, brow.hairs, sourcesOf(brow), -faceDown(reducedLandmarks), scales);
    const cv::Mat reducedWeight = fillWeight(brow, scales.edge);

    const cv::Rect inArea(cv::Point(0, 0), area.size());
    // Worked at full size: where the fill reaches, and the skin each source lends its detail from.
    const cv::Rect reached = enlargedRect(cv::boundingRect(reducedWeight > 0.0f) + brow.area.tl(), reducedBy, inArea);
    cv::Rect worked = reached;
    std::vector<SkinFillBase::DetailSource> sources;
    for (const SkinFillBase::DetailSource& reducedSource : reducedBase.sources) {
        const cv::Point offset(int(std::lround(reducedSource.offset.x / reducedBy.x)),
                               int(std::lround(reducedSource.offset.y / reducedBy.y)));
        const cv::Rect serves = enlargedRect(reducedSource.serves + brow.area.tl(), reducedBy, inArea);
        sources.push_back({offset, serves});
        worked |= (serves + offset) & inArea;
    }
    const auto enlarged = [&](const cv::Mat& part) {
        cv::Mat whole = cv::Mat::zeros(reducedSize, part.type());
        part.copyTo(whole(brow.area));
        return enlargedOver(whole, reducedBy, worked);
    };
    const SkinFillBase base{enlarged(reducedBase.base), enlarged(reducedBase.smooth), enlarged(reducedBase.clean) > 127,
                            sources, reducedBase.detailLevelSpread / reducedBy.x};
    cv::Mat photoPart = photo(area)(worked);
    photoPart.convertTo(colour, CV_32FC3);
    blendIn(photoPart, withDetail(colour, base), enlarged(reducedWeight), browLength(landmarks));
}

}  // namespace

cv::Rect removalArea(const FaceLandmarks& landmarks, cv::Size photoSize) {
    return browArea(landmarks, BrowSide::PhotoLeft, photoSize) | browArea(landmarks, BrowSide::PhotoRight, photoSize);
}

cv::Mat removeBrows(const cv::Mat& bgrPhoto, const FaceLandmarks& landmarks) {
    cv::Mat result = bgrPhoto.clone();
    const double scale = longestWorkedBrow / browLength(landmarks);
    for (const BrowSide side : {BrowSide::PhotoLeft, BrowSide::PhotoRight}) {
        if (scale < 1.0) {
            removeLongBrow(result, landmarks, side, scale);
        } else {
            removeBrow(result, landmarks, side);
        }
    }
    return result;
}

}  // namespace refserver

/*
 * Turns face and brow measurements into the five advice texts of a makeover answer. Each helper
 * compares one measure against fixed thresholds and picks one of a few set sentences. differenceOf
 * is the only helper that also uses the chosen template, and the only one that can give no text at
 * all.
 */
#include "server/Advice.h"

#include <cmath>

namespace refserver {

namespace {

// The landmarks follow the upper edge of a brow, which arches more than the middle line that the
// templates give; this much of a photo's arch is that edge alone.
constexpr double upperEdgeArch = 0.09;
// These tolerances decide when the template and the photo's brow count as the same line. Arch is
// compared as a share, and tail rise in degrees.
constexpr double sameArch = 0.035;
constexpr double sameTailDegrees = 6.0;

constexpr const char* squareFace = "方脸：下颌线条明显，适合弧度柔和的眉形来柔化轮廓。";

// A ratio below 0.98 is read as a long face. Above 1.15 the face is round, unless the jaw ratio is
// over 0.85. Between the two it is oval, unless the jaw ratio is over 0.88. For example, a face
// ratio of 1.2 with a jaw ratio of 0.87 gives the round text, while 1.0 with 0.87 gives the oval
// one.
std::string faceTypeOf(const FaceMeasures& face) {
    if (face.faceRatio < 0.98) {
        return "长脸：脸型偏长，额头到下巴的距离较大，适合平直的眉形来缩短视觉长度。";
    }
    if (face.faceRatio > 1.15) {
        return face.jawRatio > 0.85 ? squareFace : "圆脸：脸型圆润，适合眉峰清晰、略微上扬的眉形来拉长脸型。";
    }
    return face.jawRatio > 0.88 ? squareFace : "鹅蛋脸：脸型比例匀称，大多数眉形都能驾驭。";
}

std::string faceFeatureOf(const FaceMeasures& face) {
    if (face.eyeSpacing < 1.25) {
        return "两眼间距偏近，五官较为集中，眉头之间可以留得宽一些。";
    }
    if (face.eyeSpacing > 1.65) {
        return "两眼间距偏宽，五官较为舒展，眉头可以适当向内延伸。";
    }
    return "三庭五眼比例协调，五官分布均衡。";
}

std::optional<std::string> differenceOf(const FaceMeasures& face, const BrowShape& templateShape) {
    // The photo's arch is first lowered by upperEdgeArch to compare middle lines. A photo arch of
    // 0.20 against a template arch of 0.15 gives 0.15 - 0.11 = 0.04, which passes 0.035 and adds
    // the higher-arch phrase.
    const double archChange = templateShape.arch - (face.brow.arch - upperEdgeArch);
    const double tailChange = templateShape.tailRiseDegrees - face.brow.tailRiseDegrees;
    if (std::abs(archChange) < sameArch && std::abs(tailChange) < sameTailDegrees) {
        return std::nullopt;
    }
    std::string text = "与您现在的眉形相比，推荐眉形";
    if (std::abs(archChange) >= sameArch) {
        text += archChange > 0 ? "眉峰更高挑" : "眉峰更平缓";
    }
    if (std::abs(tailChange) >= sameTailDegrees) {
        // The comma goes in only when an arch phrase came before, so a tail-only difference reads
        // without a leading separator.
        if (std::abs(archChange) >= sameArch) {
            text += "，";
        }
        text += tailChange > 0 ? "眉尾更上扬" : "眉尾更平直";
    }
    return text + "。";
}

std::string browHeightOf(const FaceMeasures& face) {
    if (face.browEyeRatio < 0.20) {
        return "眉眼距离偏近，眉形宜细、眉峰宜平缓，避免压眼。";
    }
    if (face.browEyeRatio > 0.30) {
        return "眉眼距离偏宽，可以适当加粗眉毛下缘，拉近眉眼距离。";
    }
    return "眉眼距离适中，眉峰位置保持现状即可。";
}

std::string browThicknessOf(const FaceMeasures& face) {
    if (face.browThickness < 0.10) {
        return "眉毛偏细偏淡，建议选择浓度较高的颜色填补。";
    }
    if (face.browThickness > 0.20) {
        return "眉毛浓密，修眉时注意修整杂毛，保持眉形干净。";
    }
    return "眉毛粗细适中，顺着眉毛生长方向描画即可。";
}

}  // namespace

Advice adviseOn(const FaceMeasures& face, const BrowShape& templateShape) {
    return Advice{faceTypeOf(face), faceFeatureOf(face), differenceOf(face, templateShape), browHeightOf(face),
                  browThicknessOf(face)};
}

}  // namespace refserver

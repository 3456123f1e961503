/*
 * Ranks a gender's templates by how far a face's two measures lie from each template's profile,
 * with each difference weighed by the step a person would notice. It then runs the best of the
 * ranking into the recommendation string and turns a distance into a score text.
 */
#include "server/TemplateRanking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace refserver {

namespace {

// A difference of 0.06 in face ratio, or of 0.04 in brow-eye ratio, counts 1 towards the distance.
constexpr double noticeableFaceRatioStep = 0.06;
constexpr double noticeableBrowEyeStep = 0.04;
constexpr std::size_t recommendedCount = 3;

}  // namespace

double fitDistance(const TemplateProfile& profile, const FaceMeasures& measures) {
    return std::abs(measures.faceRatio - profile.faceRatio) / noticeableFaceRatioStep +
           std::abs(measures.browEyeRatio - profile.browEyeRatio) / noticeableBrowEyeStep;
}

std::vector<std::string> rankTemplates(Gender gender, const FaceMeasures& measures) {
    std::vector<TemplateProfile> ranked(templateProfiles(gender).begin(), templateProfiles(gender).end());
    // The distances are worked out afresh at each comparison; stable_sort keeps the table's order
    // where they tie.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const TemplateProfile& a, const TemplateProfile& b) {
        return fitDistance(a, measures) < fitDistance(b, measures);
    });
    std::vector<std::string> ids;
    for (const TemplateProfile& profile : ranked) {
        ids.emplace_back(profile.id);
    }
    return ids;
}

std::string recommendation(const std::vector<std::string>& ranked) {
    std::string ids;
    // A list shorter than three gives all its ids; the ids are joined with no separator.
    for (std::size_t i = 0; i < ranked.size() && i < recommendedCount; ++i) {
        ids += ranked[i];
    }
    return ids;
}

std::string scoreText(double distance) {
    // A distance of 0 gives 99. A distance of 2 gives 60 + 39·e^-1 ≈ 74.35, which floors to
    // "0.74". A negative distance counts as 0, and the 1e-9 keeps floor from dropping a whole
    // number that lands just below itself.
    const double hundredths = 60.0 + 39.0 * std::exp(-std::max(0.0, distance) / 2.0);
    const int score = std::clamp(int(std::floor(hundredths + 1e-9)), 60, 99);
    char text[8];
    std::snprintf(text, sizeof text, "0.%02d", score);
    return text;
}

}  // namespace refserver

/*
 * Tests template ranking, the recommendation string and the match score. For each gender and a
 * face given by faceRatio and browEyeRatio, rankTemplates must put the expected template first and
 * return as many ids as templateProfiles lists for that gender. recommendation joins the leading
 * ids, and scoreText turns a distance into a two-digit fraction that must not rise as the distance
 * grows.
 */
#include "server/TemplateRanking.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace refserver;

// Only these two fields are set; the other measures keep FaceMeasures' defaults.
FaceMeasures faceOf(double faceRatio, double browEyeRatio) {
    FaceMeasures face;
    face.faceRatio = faceRatio;
    face.browEyeRatio = browEyeRatio;
    return face;
}

struct RankCase {
    const char* name;
    Gender gender;
    double faceRatio;
    double browEyeRatio;
    const char* first;
};

// Names the case in gtest output by its name instead of printing the struct's bytes.
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class Ranking : public testing::TestWithParam<RankCase> {};

TEST_P(Ranking, PutsTheTemplateMadeForTheFaceFirst) {
    const auto ranked = rankTemplates(GetParam().gender, faceOf(GetParam().faceRatio, GetParam().browEyeRatio));
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked.front(), GetParam().first);
    EXPECT_EQ(ranked.size(), templateProfiles(GetParam().gender).size());
}

INSTANTIATE_TEST_SUITE_P(Faces, Ranking,
                         testing::Values(RankCase{"LongFaceHighBrows", Gender::Woman, 0.93, 0.31, "Y006"},
                                         RankCase{"RoundFaceLowBrows", Gender::Woman, 1.22, 0.21, "A002"},
                                         RankCase{"SquareFace", Gender::Woman, 1.14, 0.23, "S005"},
                                         RankCase{"BalancedFace", Gender::Woman, 1.06, 0.25, "B004"},
                                         RankCase{"ManLongFace", Gender::Man, 0.97, 0.27, "NJ002"},
                                         RankCase{"ManWideFace", Gender::Man, 1.17, 0.24, "NJ003"},
                                         RankCase{"ManLowBrows", Gender::Man, 1.12, 0.19, "NJ004"}),
                         [](const testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });

TEST(Recommendation, RunsTogetherTheBestThree) {
    // Of six ids only the first three are joined, with no separator; with only two ids, both are
    // kept.
    EXPECT_EQ(recommendation({"A002", "S005", "B001", "B004", "P003", "Y006"}), "A002S005B001");
    EXPECT_EQ(recommendation({"NJ002", "NJ001"}), "NJ002NJ001");
}

struct ScoreCase {
    double distance;
    const char* text;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.distance; }

class Score : public testing::TestWithParam<ScoreCase> {};

TEST_P(Score, IsAFractionWithTwoDigits) { EXPECT_EQ(scoreText(GetParam().distance), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Distances, Score,
                         testing::Values(ScoreCase{0.0, "0.99"}, ScoreCase{-1.0, "0.99"}, ScoreCase{2.0, "0.74"},
                                         ScoreCase{50.0, "0.60"}));

TEST(Score, FallsAsTheFitGetsWorse) {
    double previous = 1.0;
    // Steps of 0.25 from 0 to 11.75 give 48 distances. Each text must match 0.dd and be no higher
    // than the one before it.
    for (double distance = 0.0; distance < 12.0; distance += 0.25) {
        const std::string text = scoreText(distance);
        ASSERT_TRUE(std::regex_match(text, std::regex("0\\.[0-9][0-9]"))) << text;
        EXPECT_LE(std::stod(text), previous);
        previous = std::stod(text);
    }
}

}  // namespace

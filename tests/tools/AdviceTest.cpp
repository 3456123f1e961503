/*
 * Tests the advice text that adviseOn builds from face measures. Each case starts from one
 * balanced face and changes one or two measures. It checks that the face type starts with the
 * expected label and that one advice field holds the expected words. It also checks that comparing
 * a template brow shape with the user's brows names the right difference, or none.
 */
#include "server/Advice.h"

#include <gtest/gtest.h>

namespace {

using namespace refserver;

// This is the baseline face. With these values it reads as an oval face with evenly spaced eyes.
// Its brow is passed as the template in most tests, so it is compared with itself.
FaceMeasures ovalFace() {
    FaceMeasures face;
    face.faceRatio = 1.05;
    face.jawRatio = 0.80;
    face.eyeSpacing = 1.45;
    face.browEyeRatio = 0.25;
    face.browThickness = 0.15;
    face.brow = BrowShape{0.15, 0.0};
    return face;
}

struct FaceTypeCase {
    double faceRatio;
    double jawRatio;
    const char* type;
};

// Gives gtest a readable form of the case in failure messages; only the two ratios are printed.
void PrintTo(const FaceTypeCase& c, std::ostream* os) { *os << c.faceRatio << " " << c.jawRatio; }

class FaceType : public testing::TestWithParam<FaceTypeCase> {};

TEST_P(FaceType, FollowsTheFacesProportions) {
    FaceMeasures face = ovalFace();
    face.faceRatio = GetParam().faceRatio;
    face.jawRatio = GetParam().jawRatio;
    const std::string text = adviseOn(face, face.brow).faceType;
    // rfind at position 0 returning 0 means the text begins with the expected type label.
    EXPECT_EQ(text.rfind(GetParam().type, 0), 0u) << text;
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceType,
                         testing::Values(FaceTypeCase{0.92, 0.80, "长脸"}, FaceTypeCase{1.05, 0.80, "鹅蛋脸"},
                                         FaceTypeCase{1.05, 0.92, "方脸"}, FaceTypeCase{1.25, 0.80, "圆脸"},
                                         FaceTypeCase{1.25, 0.90, "方脸"}));

struct MeasureCase {
    const char* name;
    void (*change)(FaceMeasures&);
    // A pointer to the Advice field to inspect, applied with .* in the test.
    std::string Advice::*field;
    const char* words;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class MeasureAdvice : public testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureAdvice, SaysWhatStandsOut) {
    FaceMeasures face = ovalFace();
    GetParam().change(face);
    const std::string text = adviseOn(face, face.brow).*GetParam().field;
    EXPECT_NE(text.find(GetParam().words), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Measures, MeasureAdvice,
    testing::Values(
        MeasureCase{"CloseEyes", [](FaceMeasures& f) { f.eyeSpacing = 1.1; }, &Advice::faceFeature, "偏近"},
        MeasureCase{"WideEyes", [](FaceMeasures& f) { f.eyeSpacing = 1.8; }, &Advice::faceFeature, "偏宽"},
        MeasureCase{"EvenEyes", [](FaceMeasures&) {}, &Advice::faceFeature, "协调"},
        MeasureCase{"LowBrows", [](FaceMeasures& f) { f.browEyeRatio = 0.15; }, &Advice::browHeight, "偏近"},
        MeasureCase{"HighBrows", [](FaceMeasures& f) { f.browEyeRatio = 0.35; }, &Advice::browHeight, "偏宽"},
        MeasureCase{"ThinBrows", [](FaceMeasures& f) { f.browThickness = 0.05; }, &Advice::browThickness, "偏细"},
        MeasureCase{"ThickBrows", [](FaceMeasures& f) { f.browThickness = 0.3; }, &Advice::browThickness, "浓密"}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

struct DifferenceCase {
    const char* name;
    BrowShape templateShape;
    // A null words value means adviseOn must return no difference at all.
    const char* words;  // null: no difference to tell
};

void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

class Difference : public testing::TestWithParam<DifferenceCase> {};

TEST_P(Difference, ComparesTheTemplatesLineWithTheUsersBrows) {
    // The user's brows as the landmarks see them: an upper edge arching 0.15, a level tail.
    const auto difference = adviseOn(ovalFace(), GetParam().templateShape).difference;
    if (GetParam().words == nullptr) {
        EXPECT_FALSE(difference) << *difference;
    } else {
        ASSERT_TRUE(difference);
        EXPECT_NE(difference->find(GetParam().words), std::string::npos) << *difference;
    }
}

// The cases fix where the comparison tips over. Arch 0.06 with tail 2 counts as the user's own
// line. Arch 0.12 is told as higher and 0.0 as flatter. Tail 9 is told as rising and -8 as
// flatter.
INSTANTIATE_TEST_SUITE_P(Shapes, Difference,
                         testing::Values(DifferenceCase{"SameLine", {0.06, 2.0}, nullptr},
                                         DifferenceCase{"HigherArch", {0.12, 0.0}, "眉峰更高挑"},
                                         DifferenceCase{"FlatterArch", {0.0, 0.0}, "眉峰更平缓"},
                                         DifferenceCase{"RisingTail", {0.06, 9.0}, "眉尾更上扬"},
                                         DifferenceCase{"FlatterTail", {0.06, -8.0}, "眉尾更平直"}),
                         [](const testing::TestParamInfo<DifferenceCase>& info) {
                             // Names each instance after its case, so failures read as SameLine,
                             // HigherArch and so on.
                             return std::string(info.param.name);
                         });

}  // namespace

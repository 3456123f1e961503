#include "server/BrowRemoval.h"
#include "tools/FacePhotos.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

using namespace servertest;

// Head hair drawn on a face, at `gap` brow lengths from the brows.
struct HairCase {
    const char* name;
    bool fringe;  // else hair at the temples, beside the brows' tails
    double gap;
};

// 255 on the hair: a fringe whose lower edge follows the brows' line `gap` above it, across the whole
// picture; or the hair at each temple, from `gap` beyond a brow's tail outwards.
cv::Mat hairOf(const HairCase& hair, const refserver::FaceLandmarks& landmarks, cv::Size size) {
    const double length = refserver::browLength(landmarks);
    const cv::Point2f up = -refserver::faceDown(landmarks) * float(hair.gap * length);
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    if (hair.fringe) {
        std::vector<cv::Point> outline{cv::Point(0, 0)};
        outline.emplace_back(cv::Point2f(0, landmarks[17].y) + up);
        for (std::size_t i = 17; i <= 26; ++i) {
            outline.emplace_back(landmarks[i] + up);
        }
        outline.emplace_back(cv::Point2f(float(size.width - 1), landmarks[26].y) + up);
        outline.emplace_back(size.width - 1, 0);
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(255));
        return mask;
    }
    const float reach = float(hair.gap * length);
    const int top = int(std::min(landmarks[17].y, landmarks[26].y) - length);
    const int bottom = int(std::max(landmarks[17].y, landmarks[26].y) + 0.4 * length);
    const int leftEnd = int(landmarks[17].x - reach);
    const int rightStart = int(landmarks[26].x + reach);
    cv::rectangle(mask, cv::Point(0, top), cv::Point(leftEnd, bottom), cv::Scalar(255), cv::FILLED);
    cv::rectangle(mask, cv::Point(rightStart, top), cv::Point(size.width - 1, bottom), cv::Scalar(255), cv::FILLED);
    return mask;
}

class HairBeyondBrows : public testing::TestWithParam<HairCase> {};

// A removal takes the brows and leaves the head hair near them whole: no light skin smeared over the
// edge of a fringe or over the hair at the temples.
TEST_P(HairBeyondBrows, StaysAsItIsWhileTheBrowsGo) {
    const FacePhoto face = facePhoto("faces/Tom_Cruise_avp_2014_4.jpg");
    DrawnFace drawn = drawnFace(face.landmarks, face.photo.size(), {.grain = 6.0});
    const cv::Mat hair = hairOf(GetParam(), face.landmarks, face.photo.size());
    cv::Mat strands(face.photo.size(), CV_8UC3);
    cv::RNG(3).fill(strands, cv::RNG::UNIFORM, cv::Scalar(20, 30, 40), cv::Scalar(45, 60, 80));
    strands.copyTo(drawn.photo, hair);
    strands.copyTo(drawn.browless, hair);

    const cv::Mat browless = refserver::removeBrows(drawn.photo, face.landmarks);
    EXPECT_LT(meanDifference(drawn.photo, browless, hair), 0.1);
    cv::Mat changed;
    cv::absdiff(drawn.photo, browless, changed);
    cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::countNonZero((changed > 12) & hair), 0);

    const cv::Mat brows = refserver::browLineBand(cv::Rect(cv::Point(0, 0), face.photo.size()), face.landmarks, 0.06,
                                                  0.1);
    EXPECT_LT(levelOffSkin(browless, drawn, brows), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Hair, HairBeyondBrows,
                         testing::Values(HairCase{"FringeAbove", true, 0.2}, HairCase{"FringeClose", true, 0.1},
                                         HairCase{"HairAtTheTemples", false, 0.12}),
                         [](const testing::TestParamInfo<HairCase>& info) { return info.param.name; });

}  // namespace

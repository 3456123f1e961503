#include "tools/FacePhotos.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

using namespace servertest;

double faceWidth(const refserver::FaceLandmarks& face) { return cv::norm(face[16] - face[0]); }

// Around both brows of a face, with room for any template and size.
cv::Mat aroundBrows(cv::Size size, const refserver::FaceLandmarks& face) {
    const std::vector<cv::Point2f> brows(face.points.begin() + 17, face.points.begin() + 27);
    const int margin = int(0.5 * refserver::browLength(face));
    cv::Mat around = cv::Mat::zeros(size, CV_8UC1);
    const cv::Rect box = cv::boundingRect(brows);
    around(cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
           cv::Rect(cv::Point(0, 0), size))
        .setTo(255);
    return around;
}

// The woman in front is the larger face; the detector is surer of the girl behind her.
const char* const twoFaces = "faces/2008_001009.jpg";

TEST(FaceChoice, TakesTheLargestFaceNotTheSurestOne) {
    const cv::Mat photo = decoded(fixtureBytes(twoFaces));
    const std::vector<refserver::FaceLandmarks> faces = landmarker().findAll(photo);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_GT(faceWidth(faces[0]), faceWidth(faces[1]));
    const auto chosen = landmarker().find(photo);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(cv::norm(chosen->points[30] - faces[0].points[30]), 0.0);
}

// The mission patch on the astronaut's suit is larger than her face and passes, just, for a face.
TEST(FaceChoice, PassesOverAPrintThatOnlyJustPassesForAFace) {
    const FacePhoto astronaut = facePhoto("astronaut.jpg");
    const cv::Point2f nose = astronaut.landmarks[30];
    EXPECT_TRUE(cv::Rect(170, 80, 110, 90).contains(nose)) << nose;
}

TEST(FaceChoice, TriesBrowsOnTheLargestFaceOfAGroupPhotoAlone) {
    const std::string photoBytes = fixtureBytes(twoFaces);
    const cv::Mat photo = decoded(photoBytes);
    const std::vector<refserver::FaceLandmarks> faces = landmarker().findAll(photo);
    ASSERT_EQ(faces.size(), 2u);

    auto client = ServerUnderTest::shared().client();
    const std::string cookie = sessionCookie(upload(client, "woman", photoBytes));
    const auto answer = jsonOf(makeUp(client, cookie, makeUpForm("B004", "L", "1.00", "black")));
    ASSERT_EQ(answer.value("header", ""), "success") << answer.dump();
    const auto image = fetch(ruleA(ServerUnderTest::shared().url(), answer.value("resultURL", "-")));
    ASSERT_TRUE(image && image->status == 200);
    const cv::Mat result = decoded(image->body);
    ASSERT_EQ(result.size(), photo.size());

    EXPECT_GT(meanDifference(photo, result, aroundBrows(photo.size(), faces[0])), 2.5);
    EXPECT_LT(meanDifference(photo, result, aroundBrows(photo.size(), faces[1])), 1.0);
}

}  // namespace

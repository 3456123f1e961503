#include "tools/FacePhotos.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <optional>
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

// The astronaut's portrait changed as a photo may come; `face` is where her face lands on it.
struct ChangedPortrait {
    cv::Mat photo;
    cv::Rect face;
};

const cv::Rect astronautsFace(170, 80, 110, 90);

ChangedPortrait lit(double gain, double offset) {
    ChangedPortrait changed{decoded(fixtureBytes("astronaut.jpg")), astronautsFace};
    changed.photo.convertTo(changed.photo, -1, gain, offset);
    return changed;
}

ChangedPortrait outOfFocus(double sigma) {
    ChangedPortrait changed{decoded(fixtureBytes("astronaut.jpg")), astronautsFace};
    cv::GaussianBlur(changed.photo, changed.photo, cv::Size(), sigma);
    return changed;
}

// The part of the portrait within `kept`.
ChangedPortrait cut(cv::Rect kept) {
    return ChangedPortrait{decoded(fixtureBytes("astronaut.jpg"))(kept).clone(), astronautsFace - kept.tl()};
}

// On a large photo of grainy clutter, the portrait shrunk so that her face is some 130 pixels wide:
// more than the app's check needs, too few for the detector on a copy of the whole photo shrunk to 640.
ChangedPortrait smallOnALargePhoto() {
    cv::Mat clutter(150, 200, CV_8UC3);
    cv::RNG(11).fill(clutter, cv::RNG::UNIFORM, 40, 220);
    ChangedPortrait changed;
    cv::resize(clutter, changed.photo, cv::Size(2000, 1500), 0, 0, cv::INTER_CUBIC);
    constexpr double scale = 600.0 / 512.0;
    const cv::Point at(700, 400);
    cv::Mat portrait;
    cv::resize(decoded(fixtureBytes("astronaut.jpg")), portrait, cv::Size(600, 600), 0, 0, cv::INTER_CUBIC);
    portrait.copyTo(changed.photo(cv::Rect(at, portrait.size())));
    changed.face = cv::Rect(at.x + int(astronautsFace.x * scale), at.y + int(astronautsFace.y * scale),
                            int(astronautsFace.width * scale), int(astronautsFace.height * scale));
    return changed;
}

struct PortraitCase {
    const char* name;
    ChangedPortrait (*make)();
    bool found;
};

void PrintTo(const PortraitCase& c, std::ostream* os) { *os << c.name; }

class ChangedPortraits : public testing::TestWithParam<PortraitCase> {};

// The server finds her face where the app's check does, and never takes something else for it.
TEST_P(ChangedPortraits, GiveHerFaceOrNone) {
    const ChangedPortrait changed = GetParam().make();
    const auto face = landmarker().find(changed.photo);
    ASSERT_EQ(face.has_value(), GetParam().found);
    if (face) {
        EXPECT_TRUE(changed.face.contains(face->points[30])) << face->points[30];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Photos, ChangedPortraits,
    testing::Values(PortraitCase{"SmallOnALargePhoto", &smallOnALargePhoto, true},
                    PortraitCase{"VeryDark", [] { return lit(0.06, 0); }, true},
                    // The app's equalised look finds her; this detector, even on an equalised grey,
                    // sees only the patch on her suit, which must not pass for her.
                    PortraitCase{"WashedOut", [] { return lit(1.0, 140); }, false},
                    // Out of focus, her face is the only thing the detector sees, and only just.
                    PortraitCase{"OutOfFocus", [] { return outOfFocus(3.3); }, true},
                    PortraitCase{"HalvedByTheFrame", [] { return cut(cv::Rect(210, 0, 302, 512)); }, true}),
    [](const testing::TestParamInfo<PortraitCase>& info) { return std::string(info.param.name); });

TEST(FaceChoice, TriesBrowsOnASmallFaceOfALargePhoto) {
    const ChangedPortrait changed = smallOnALargePhoto();
    const std::string photoBytes = jpegOf(changed.photo);
    const cv::Mat photo = decoded(photoBytes);
    const auto face = landmarker().find(photo);
    ASSERT_TRUE(face);

    auto client = ServerUnderTest::shared().client();
    const auto uploaded = upload(client, "woman", photoBytes);
    ASSERT_EQ(jsonOf(uploaded).value("header", ""), "success") << jsonOf(uploaded).dump();
    const auto answer = jsonOf(makeUp(client, sessionCookie(uploaded), makeUpForm("B004", "M", "1.00", "black")));
    ASSERT_EQ(answer.value("header", ""), "success") << answer.dump();
    const auto image = fetch(ruleA(ServerUnderTest::shared().url(), answer.value("resultURL", "-")));
    ASSERT_TRUE(image && image->status == 200);
    const cv::Mat result = decoded(image->body);
    ASSERT_EQ(result.size(), photo.size());
    EXPECT_GT(meanDifference(photo, result, aroundBrows(photo.size(), *face)), 2.5);
}

}  // namespace

/*
 * Tests the real face finder on a portrait cut from a still photo. `fixture` locates test
 * pictures, `selfie` rotates the photo and crops and scales it to the finder's working width, and
 * `findOnceReady` polls until the background-loaded models answer. The checks cover a level face,
 * faces tilted 20 degrees each way, and a plain grey picture.
 */
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/camera/FaceFinder.h"

namespace {

std::string fixture(const std::string& name) {
    // Uses the variable when it is set, else the tests folder beside the source resources.
    const char* folder = std::getenv("VELORIN_TEST_FIXTURES");
    return (folder != nullptr ? std::string(folder) : std::string(VELORIN_SOURCE_RESOURCES "/../tests/fixtures")) + "/" +
           name;
}

// The astronaut portrait as a selfie: the face fills the middle of a portrait picture, turned by
// `degrees` counter-clockwise, grey at the finder's width.
cv::Mat selfie(const platform::FaceFinder& finder, double degrees) {
    const cv::Mat photo = cv::imread(fixture("astronaut.jpg"), cv::IMREAD_GRAYSCALE);
    cv::Mat turned;
    // Rotates about (228, 120) and fills the exposed corners by repeating edge pixels.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(228, 120), degrees, 1.0);
    cv::warpAffine(photo, turned, turn, photo.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const cv::Mat portrait = turned(cv::Rect(138, 0, 180, 320));
    cv::Mat grey;
    const int width = finder.workingWidth();
    // 16:9 portrait proportions: a working width of 216, for example, gives 216 by 384.
    cv::resize(portrait, grey, cv::Size(width, width * 16 / 9), 0, 0, cv::INTER_AREA);
    return grey;
}

// The models load in the background; waits for them for at most a minute.
std::optional<std::vector<platform::FoundFace>> findOnceReady(platform::FaceFinder& finder, const cv::Mat& grey) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // `find` returns no value while the models are still loading, so this retries every 20 ms
    // until the deadline.
    std::optional<std::vector<platform::FoundFace>> faces = finder.find(grey);
    while (!faces && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        faces = finder.find(grey);
    }
    return faces;
}

TEST(DlibFaceFinder, FindsTheFaceOfASelfieLevelAndFacingTheCameraAndSeesATilt) {
    const std::shared_ptr<platform::FaceFinder> finder = platform::FaceFinder::shared();
    // `shared()` gives null when the landmark model is not installed.
    ASSERT_NE(finder, nullptr) << "the 68-point landmark model is not installed";

    const auto level = findOnceReady(*finder, selfie(*finder, 0));
    ASSERT_TRUE(level.has_value());
    ASSERT_EQ(level->size(), 1U);
    const platform::FoundFace& face = level->front();
    // A level face reads as a roll of about 270; a yaw near 0 may wrap to just under 360.
    EXPECT_NEAR(face.rollAngle, 270, 6);
    EXPECT_TRUE(face.yawAngle < 10 || face.yawAngle > 350) << face.yawAngle;
    // The face lies in the middle of the picture and fills a good part of its width.
    const double width = finder->workingWidth();
    EXPECT_NEAR((face.box.x + face.box.width / 2) / width, 0.5, 0.1);
    EXPECT_GT(face.box.width / width, 0.45);

    // The models loaded during the first wait, so these finds are called directly.
    const auto leaning = finder->find(selfie(*finder, 20));
    ASSERT_TRUE(leaning.has_value());
    ASSERT_EQ(leaning->size(), 1U);
    // Turning the picture 20 degrees counter-clockwise raises the roll by 20; turning it the other
    // way lowers it by 20.
    EXPECT_NEAR(leaning->front().rollAngle, 290, 6);

    const auto other = finder->find(selfie(*finder, -20));
    ASSERT_TRUE(other.has_value());
    ASSERT_EQ(other->size(), 1U);
    EXPECT_NEAR(other->front().rollAngle, 250, 6);
}

TEST(DlibFaceFinder, FindsNothingInAPictureWithoutAFace) {
    const std::shared_ptr<platform::FaceFinder> finder = platform::FaceFinder::shared();
    ASSERT_NE(finder, nullptr);
    // 216 wide and 384 tall, mid grey with no features at all.
    const cv::Mat plain(384, 216, CV_8UC1, cv::Scalar(128));
    const auto faces = findOnceReady(*finder, plain);
    ASSERT_TRUE(faces.has_value());
    EXPECT_TRUE(faces->empty());
}

}  // namespace

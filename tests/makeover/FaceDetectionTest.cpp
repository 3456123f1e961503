/*
 * Tests FaceDetect end to end on the astronaut fixture and on pictures built from it. facesOn
 * repeats the check's own steps under the shared classifier's lock: conversion, then the equalised
 * half-size grey image, then cascade detection. Each test can then compare FaceDetect's crop with
 * the rectangle that fullSizeRect derives from those results. The tests cover the crop's size and
 * position, pictures with no face, odd photo sizes, ties between equal faces, the order of
 * detected faces, the minimum face size and the orientation flag. SetUp clears the shared
 * classifier, so each test loads it afresh.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "FaceImages.h"
#include "makeover/FaceClassifier.h"
#include "makeover/FaceDetection.h"
#include "makeover/FaceSearch.h"
#include "platform/runtime/SystemLog.h"

namespace velorin {
namespace {

using faceimages::astronautRGBA;
using faceimages::imageOf;
using platform::UIImageOrientation;

class FaceCheck : public testing::Test {
protected:
    void SetUp() override { forgetSharedFaceClassifierForTesting(); }

    // The rectangles the check's own steps find on the photo, in their order.
    std::vector<cv::Rect> facesOn(const platform::UIImage& photo) {
        // The lock is held while the shared classifier runs detectFaces and is released when
        // facesOn returns.
        const std::unique_lock hold = holdSharedFaceClassifier();
        platform::ObjectCascade* classifier = sharedFaceClassifier();
        EXPECT_NE(classifier, nullptr);
        // A null classifier records a failure and gives an empty list, so the count assertions
        // fail instead of dereferencing null.
        return classifier != nullptr
                   ? detectFaces(*classifier, equalisedHalfSizeGrey(detection_.CreateIplImageFromUIImage(photo)))
                   : std::vector<cv::Rect>{};
    }

    static bool samePixels(const cv::Mat& a, const cv::Mat& b) {
        // Size and type are compared first because cv::norm needs them to match; a NORM_INF of 0
        // means no pixel differs.
        return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
    }

    FaceDetection detection_;
};

TEST_F(FaceCheck, CutsTheAstronautsFaceOutAtTwiceTheDetectedRectangle) {
    const auto photo = imageOf(astronautRGBA());
    const std::vector<cv::Rect> faces = facesOn(*photo);
    ASSERT_EQ(faces.size(), 1u);

    const platform::UIImagePtr crop = detection_.FaceDetect(*photo);

    ASSERT_NE(crop, nullptr);
    // fullSizeRect maps the half-size rectangle back onto the photo. A crop twice the detected
    // width and height shows the doubling.
    const cv::Rect expected = fullSizeRect(faces.front());
    EXPECT_EQ(crop->pixelWidth(), 2 * faces.front().width);
    EXPECT_EQ(crop->pixelHeight(), 2 * faces.front().height);
    // Intersecting with the 512×512 photo leaves the rectangle unchanged only if it lies wholly
    // inside.
    EXPECT_EQ(expected & cv::Rect(0, 0, 512, 512), expected);
    EXPECT_TRUE(samePixels(crop->pixels(), astronautRGBA()(expected)));
    // The astronaut's face sits in the upper middle of the portrait, about 100 pixels wide.
    EXPECT_TRUE(expected.contains(cv::Point(225, 120))) << expected;
    EXPECT_GE(expected.width, 80);
}

TEST_F(FaceCheck, PictureWithoutAFaceGivesNothingAndNoLogLine) {
    cv::Mat noise(480, 640, CV_8UC4);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 256);
    // Opaque alpha keeps premultiplication from scaling the random colours.
    noise.forEach<cv::Vec4b>([](cv::Vec4b& pixel, const int*) { pixel[3] = 255; });
    const platform::SystemLogCapture log;

    EXPECT_EQ(detection_.FaceDetect(*imageOf(noise)), nullptr);
    EXPECT_EQ(detection_.FaceDetect(*imageOf(cv::Mat(480, 640, CV_8UC4, cv::Scalar(90, 60, 30, 255)))), nullptr);
    // A picture without a face is not a load failure, so nothing is logged.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FaceCheck, OddSizedPhotoIsScannedAtTruncatedHalvesAndTheCropStaysInside) {
    // The face close to the lower right corner, where a rounded-up half would reach past the photo.
    const cv::Mat padded = faceimages::onCanvas(astronautRGBA(), cv::Size(1001, 751), cv::Point(489, 239));
    const auto photo = imageOf(padded);

    // Halving truncates: 1001/2=500.5 becomes 500, and 751/2=375.5 becomes 375.
    EXPECT_EQ(equalisedHalfSizeGrey(detection_.CreateIplImageFromUIImage(*photo)).size(), cv::Size(500, 375));
    const platform::UIImagePtr crop = detection_.FaceDetect(*photo);

    ASSERT_NE(crop, nullptr);
    const std::vector<cv::Rect> faces = facesOn(*photo);
    ASSERT_FALSE(faces.empty());
    // FaceDetect crops the largest face, so the expected region comes from the same choice.
    const cv::Rect region = fullSizeRect(*largestFace(faces));
    EXPECT_EQ(region & cv::Rect(0, 0, 1001, 751), region);
    EXPECT_TRUE(samePixels(crop->pixels(), padded(region)));
}

TEST_F(FaceCheck, OfTwoEqualFacesTheUpperLeftOneIsCutOutEveryTime) {
    // hconcat gives a 1024×512 picture with two identical faces.
    const cv::Mat twins = faceimages::sideBySide(astronautRGBA());
    const auto photo = imageOf(twins);
    const std::vector<cv::Rect> faces = facesOn(*photo);
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(faces[0].area(), faces[1].area()) << faces[0] << " " << faces[1];
    const cv::Rect left = faces[0].x < faces[1].x ? faces[0] : faces[1];

    // With equal areas, the tie must resolve to the left face on every one of eight calls.
    for (int check = 0; check < 8; ++check) {
        const platform::UIImagePtr crop = detection_.FaceDetect(*photo);
        ASSERT_NE(crop, nullptr);
        EXPECT_TRUE(samePixels(crop->pixels(), twins(fullSizeRect(left)))) << "check " << check;
    }
}

TEST_F(FaceCheck, DetectedFacesComeInReadingOrderWhateverTheWorkerThreadsDid) {
    const auto photo = imageOf(faceimages::sideBySide(astronautRGBA()));
    const std::vector<cv::Rect> first = facesOn(*photo);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_LT(first[0].x, first[1].x);

    // Twenty more runs must each return the same rectangles, in the same left-to-right order as
    // the first run.
    for (int run = 0; run < 20; ++run) {
        EXPECT_EQ(facesOn(*photo), first) << "run " << run;
    }
}

TEST_F(FaceCheck, FaceUnder80PixelsOnThePhotoIsNotFound) {
    const cv::Mat small = faceimages::scaled(astronautRGBA(), 0.6);
    // resize gives round(0.6×512)=307 columns. The face, about 100 of 512 pixels wide, becomes
    // 307×100/512=59 in integer arithmetic, below 80.
    ASSERT_LT(small.cols * 100 / 512, 80);

    EXPECT_EQ(detection_.FaceDetect(*imageOf(small)), nullptr);
}

TEST_F(FaceCheck, OrientationFlagIsNotApplied) {
    const cv::Mat upright = astronautRGBA();
    cv::Mat turned;
    cv::rotate(upright, turned, cv::ROTATE_90_COUNTERCLOCKWISE);

    // Stored upright but flagged as turned: the face is found as stored.
    const platform::UIImagePtr asStored = detection_.FaceDetect(*imageOf(upright, UIImageOrientation::Right));
    // The image is stored upright but flagged Right. A face is still found, and the crop matches
    // the unflagged one, so the flag does not change the result.
    ASSERT_NE(asStored, nullptr);
    EXPECT_TRUE(samePixels(asStored->pixels(), detection_.FaceDetect(*imageOf(upright))->pixels()));
    // Stored turned and flagged to be shown upright: the stored pixels hold no upright face.
    const auto shownUpright = imageOf(turned, UIImageOrientation::Right);
    // drawnUpright renders the turned pixels as they would be shown, which makes the face upright
    // for detection. The same image passed as stored yields nothing.
    EXPECT_NE(detection_.FaceDetect(*shownUpright->drawnUpright()), nullptr);
    EXPECT_EQ(detection_.FaceDetect(*shownUpright), nullptr);
}

}  // namespace
}  // namespace velorin

/*
 * Tests the curves filter on single pixels and whole pictures, and loading it from a curves file
 * in the bundle's resources. `filteredPixel` runs one pixel through `apply` in place, in RGB or
 * BGR order. The `CurvesFile` fixture points the main bundle at a temporary folder and restores
 * the previous path afterwards. A missing, broken or oversized file gives an identity filter and a
 * log line. The shipped curve file is checked for its effect on grey, black and white.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "platform/camera/CurvesFilter.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "support/TempDir.h"

namespace {

using platform::CurvesFilter;
using platform::ToneCurve;
using platform::ToneCurves;

// `bgr` tells `apply` the channel order; the pixel is filtered in place in a 1 by 1 picture.
cv::Vec3b filteredPixel(const CurvesFilter& filter, cv::Vec3b pixel, bool bgr) {
    cv::Mat picture(1, 1, CV_8UC3, cv::Scalar(pixel[0], pixel[1], pixel[2]));
    filter.apply(picture, picture, bgr);
    return picture.at<cv::Vec3b>(0, 0);
}

// Red doubled up to its top; the composite inverts.
const ToneCurves kRedThenInvert{ToneCurve{{{0, 255}, {255, 0}}}, ToneCurve{{{0, 0}, {127, 254}, {255, 255}}},
                                ToneCurve{}, ToneCurve{}};

TEST(CurvesFilter, RunsEachChannelThroughItsCurveThenTheComposite) {
    // The curves are composite, red, green, blue, so red goes through 0→0, 127→254, 255→255 and
    // then everything is inverted.
    const CurvesFilter filter(kRedThenInvert);
    EXPECT_FALSE(filter.isIdentity());
    // In RGB order: red 0 stays 0 and inverts to 255, green 100 inverts to 155, blue 200 inverts
    // to 55; in BGR the same result sits in reversed positions.
    EXPECT_EQ(filteredPixel(filter, {0, 100, 200}, false), cv::Vec3b(255, 155, 55));
    EXPECT_EQ(filteredPixel(filter, {200, 100, 0}, true), cv::Vec3b(55, 155, 255));
    // Red 127 becomes 254 on the red curve, then 255 - 254 = 1 after inversion.
    EXPECT_EQ(filteredPixel(filter, {127, 0, 0}, false)[0], 255 - 254);
}

TEST(CurvesFilter, LeavesAlphaAsItIs) {
    const CurvesFilter filter(kRedThenInvert);
    cv::Mat picture(2, 2, CV_8UC4, cv::Scalar(10, 20, 30, 77));
    cv::Mat filtered;
    filter.apply(picture, filtered, false);
    EXPECT_EQ(filtered.at<cv::Vec4b>(1, 1)[3], 77);
    // Green 20 has a straight channel curve and is only inverted: 255 - 20 = 235.
    EXPECT_EQ(filtered.at<cv::Vec4b>(1, 1)[1], 235);
}

class CurvesFile : public testing::Test {
protected:
    void SetUp() override { platform::Bundle::main().setResourcePath(folder_.path()); }
    void TearDown() override { platform::Bundle::main().setResourcePath(previous_); }

    // Read when the fixture is built, before `SetUp` replaces it.
    std::string previous_ = platform::Bundle::main().resourcePath();
    testsupport::TempDir folder_;
};

TEST_F(CurvesFile, ThatIsMissingOrBrokenGivesAStraightFilterAndOneLogLine) {
    // Runs twice: once with no file at all, and once with a seven-byte file too short to hold a
    // whole curve.
    for (const platform::Bytes& contents : {platform::Bytes{}, platform::Bytes{0, 1, 0, 1, 0, 2, 0}}) {
        if (!contents.empty()) {
            ASSERT_TRUE(platform::writeFileAtomically(folder_.file("20160310.acv"), contents));
        }
        platform::SystemLogCapture log;
        // Given a name without its extension, the log line names the `.acv` file.
        const auto filter = CurvesFilter::initWithCurveFile("20160310");
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->isIdentity());
        ASSERT_EQ(log.lines().size(), 1U);
        EXPECT_NE(log.lines().front().find("20160310.acv"), std::string::npos);
    }
}

TEST_F(CurvesFile, ThatIsTooLargeIsNotRead) {
    // One byte over the limit is enough for the file to be refused.
    ASSERT_TRUE(platform::writeFileAtomically(folder_.file("big.acv"),
                                              std::string(platform::kMaxAcvFileSize + 1, '\0')));
    platform::SystemLogCapture log;
    EXPECT_TRUE(CurvesFilter::initWithCurveFile("big")->isIdentity());
    EXPECT_TRUE(log.contains("larger than"));
}

TEST(ShippedCurves, BrightenTheMiddleTonesWarmlyAndKeepBlackAndWhite) {
    // Falls back to the build's resource folder when the variable is unset.
    const char* resources = std::getenv("VELORIN_TEST_RESOURCES");
    const std::string previous = platform::Bundle::main().resourcePath();
    platform::Bundle::main().setResourcePath(resources != nullptr ? resources : VELORIN_SOURCE_RESOURCES);
    platform::SystemLogCapture log;
    const auto filter = CurvesFilter::initWithCurveFile("20160310");
    // Restores the path right after loading, before any check can stop the test.
    platform::Bundle::main().setResourcePath(previous);

    EXPECT_TRUE(log.lines().empty());
    // In RGB order: mid grey should come out with red above green above blue, and green above 133.
    const cv::Vec3b grey = filteredPixel(*filter, {128, 128, 128}, false);
    EXPECT_GT(grey[0], grey[1]);
    EXPECT_GT(grey[1], grey[2]);
    EXPECT_GT(grey[1], 133);
    EXPECT_LT(grey[0], 160);
    EXPECT_EQ(filteredPixel(*filter, {0, 0, 0}, false), cv::Vec3b(0, 0, 0));
    EXPECT_GE(filteredPixel(*filter, {255, 255, 255}, false)[2], 245);
}

}  // namespace

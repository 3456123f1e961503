/*
 * Tests jpegForUpload. It encodes at quality 1.0 and, while the result is over the limit, encodes
 * again at qualities lowered in single-precision steps, returning the last encoding; a negative
 * limit stops after the first. Fake encoders record the qualities asked for, or size their output
 * by step index, and mark their bytes so a test can tell which encoding came back. Runs with
 * helper threads must give exactly the bytes of the sequential loop, and an abandon check stops
 * new encodings and yields empty bytes. Generated photos compare the image overload with the loop
 * over UIImageJPEGRepresentation.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "FaceImages.h"
#include "HeldJpegEncodings.h"
#include "makeover/UploadJpeg.h"

namespace velorin {
namespace {

// Every quality the loop can try, as the single-precision steps give them: 1.0 and ten re-encodings,
// the last just below zero.
const std::vector<float> kAllQualities{1.0F,         0.8999999762F, 0.7999999523F, 0.6999999285F,
                                       0.5999999046F, 0.4999999106F, 0.3999999166F, 0.2999999225F,
                                       0.1999999285F, 0.0999999270F, -7.301569127e-08F};

// An encoder whose output measures about a hundred kibibytes per unit of quality (1.0 gives 100
// KiB, 0.5 gives 50 KiB), and which remembers each quality it was asked for.
struct SizedByQuality {
    std::vector<double> asked;

    JpegEncoder encoder() {
        return [this](double quality) {
            asked.push_back(quality);
            // Negative qualities count as 0; lround turns 0.4999999106 into 50 and 0.0999999270
            // into 10, so limits 50 and 10 are met on the sixth and tenth encodings.
            const long kibibytes = std::lround(std::max(quality, 0.0) * 100);
            // Each output is one byte past a whole kibibyte count, yet limit 100 is met at once by
            // 102401 bytes, so one byte over 100 KiB still fits 100; every byte holds the number
            // of calls so far.
            return platform::Bytes(static_cast<std::size_t>(kibibytes * 1024 + 1), static_cast<std::uint8_t>(asked.size()));
        };
    }
};

struct LimitCase {
    const char* name;
    std::int64_t limitKilobytes;
    std::size_t encodings;
};

class UploadJpegLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(UploadJpegLimit, LowersTheQualityInSinglePrecisionStepsUntilTheJpegFitsAndUsesTheLastEncoding) {
    SizedByQuality encoder;

    const platform::Bytes jpeg = jpegForUpload(encoder.encoder(), GetParam().limitKilobytes);

    ASSERT_EQ(encoder.asked.size(), GetParam().encodings);
    for (std::size_t i = 0; i < encoder.asked.size(); ++i) {
        // The encoder is handed each float step widened to double, not a decimal such as 0.9.
        EXPECT_EQ(encoder.asked[i], static_cast<double>(kAllQualities[i])) << "encoding " << i;
    }
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(jpeg.front(), encoder.asked.size()) << "the bytes are those of the last encoding";
}

// At limit 0 even the tenth step gives 10 KiB, so all eleven qualities are tried; a negative limit
// ends after the first encoding.
INSTANTIATE_TEST_SUITE_P(Limits, UploadJpegLimit,
                         testing::Values(LimitCase{"FitsAtOnce", 100, 1}, LimitCase{"FitsAtHalfQuality", 50, 6},
                                         LimitCase{"FitsAtTheLowestStepAboveZero", 10, 10},
                                         LimitCase{"NeverFitsSoTenReEncodings", 0, 11},
                                         LimitCase{"NegativeLimitNeverReEncodes", -1, 1}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST(UploadJpeg, QualitiesAreTheLoopsSinglePrecisionSteps) {
    // The exposed quality list must equal the eleven float steps exactly.
    EXPECT_EQ(uploadJpegQualities(), kAllQualities);
}

// Sizes in kibibytes by quality index, for an encoder that may be called from several threads;
// its bytes tell which quality made them.
struct SizesCase {
    const char* name;
    std::vector<int> kibibytes;
    std::int64_t limitKilobytes;
};

JpegEncoder encoderWithSizes(std::vector<int> kibibytes) {
    return [kibibytes = std::move(kibibytes)](double quality) {
        // The quality is matched to its step by float equality; an unmatched quality gives an
        // index equal to the list size, and at() throws.
        const auto qualities = uploadJpegQualities();
        const auto index = static_cast<std::size_t>(
            std::find(qualities.begin(), qualities.end(), static_cast<float>(quality)) - qualities.begin());
        // Seven extra bytes keep each size just above its whole kibibyte count, and the fill byte
        // is the step index.
        return platform::Bytes(static_cast<std::size_t>(kibibytes.at(index)) * 1024 + 7,
                               static_cast<std::uint8_t>(index));
    };
}

class UploadJpegWithHelpers : public testing::TestWithParam<SizesCase> {};

TEST_P(UploadJpegWithHelpers, GiveTheSameBytesAsTheLoopInOrder) {
    const platform::Bytes inOrder = jpegForUpload(encoderWithSizes(GetParam().kibibytes), GetParam().limitKilobytes);

    // Every helper count must reproduce the sequential result, including 16, which is more than
    // the eleven qualities.
    for (const std::size_t helpers : {1u, 3u, 10u, 16u}) {
        EXPECT_EQ(jpegForUpload(encoderWithSizes(GetParam().kibibytes), GetParam().limitKilobytes, helpers), inOrder)
            << helpers << " helpers";
    }
}

// With limit 12, step 2 (10 KiB) fits before step 5 (5 KiB) and must win; with limit 55, step 4
// fits and the later 90 KiB steps must not matter; with limit 0 nothing fits and the last step's
// bytes come back.
INSTANTIATE_TEST_SUITE_P(
    Sizes, UploadJpegWithHelpers,
    testing::Values(SizesCase{"FitsAtOnce", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 1}, 100},
                    SizesCase{"FitsHalfWay", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 1}, 45},
                    SizesCase{"NeverFits", {90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 1}, 0},
                    SizesCase{"TheFirstThatFitsWinsOverALaterOne", {90, 80, 10, 60, 50, 5, 30, 20, 10, 5, 1}, 12},
                    SizesCase{"LowerQualitiesGrowAgain", {90, 80, 70, 60, 50, 90, 90, 90, 90, 90, 90}, 55}),
    [](const testing::TestParamInfo<SizesCase>& info) { return info.param.name; });

// Helpers beside the caller; the limit is never met, so a whole loop would encode every quality.
class UploadJpegAbandoned : public testing::TestWithParam<std::size_t> {};

TEST_P(UploadJpegAbandoned, BeginsNoFurtherEncodingAndGivesNothing) {
    // The caller counts as one thread beside the helpers.
    const std::size_t threads = GetParam() + 1;
    HeldJpegEncodings held;
    std::atomic<bool> abandoned = false;
    // The result starts non-empty, so an empty one proves the abandoned call assigned empty bytes.
    platform::Bytes jpeg{1};
    std::thread loop([&] {
        jpeg = jpegForUpload(held.encoder(encoderWithSizes({90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 1})), 0, GetParam(),
                             [&abandoned] { return abandoned.load(); });
    });
    // The test expects one encoding per thread to have begun, then raises abandoned before letting
    // the held encodings go, so any encoding begun later would show in begun().
    EXPECT_TRUE(held.waitUntilBegun(threads));

    abandoned = true;
    held.letGo();
    loop.join();

    EXPECT_EQ(held.begun(), threads) << "of " << uploadJpegQualities().size() << " in a whole loop";
    EXPECT_TRUE(jpeg.empty());
}

INSTANTIATE_TEST_SUITE_P(Helpers, UploadJpegAbandoned, testing::Values(0u, 2u, 5u));

struct PhotoCase {
    const char* name;
    platform::UIImagePtr (*photo)();
};

// Limits as shares of the photo's size at quality 1.0: within it at once, part way down, never
// within it (the lowest quality is used), and negative (never re-encoded).
class UploadJpegOfPhotos : public testing::TestWithParam<std::tuple<PhotoCase, double>> {};

TEST_P(UploadJpegOfPhotos, EncodedConcurrentlyAreTheLoopsBytesInOrder) {
    const platform::UIImagePtr photo = std::get<0>(GetParam()).photo();
    const double share = std::get<1>(GetParam());
    const platform::Bytes atFull = *platform::UIImageJPEGRepresentation(*photo, 1.0);
    // The size is cut to whole kibibytes before the share is applied and the product floored, so
    // share -1.0 gives a negative limit.
    const auto limit = static_cast<std::int64_t>(std::floor(static_cast<double>(atFull.size() / 1024) * share));
    const JpegEncoder encoder = [photo](double quality) { return platform::UIImageJPEGRepresentation(*photo, quality); };

    const platform::Bytes inOrder = jpegForUpload(encoder, limit);

    // Both the image overload and four helpers must match the sequential loop over the same
    // encoder.
    EXPECT_EQ(jpegForUpload(*photo, limit), inOrder);
    EXPECT_EQ(jpegForUpload(encoder, limit, 4), inOrder);
}

platform::UIImagePtr astronaut() {
    return faceimages::imageOf(faceimages::astronautRGBA());
}

platform::UIImagePtr astronautTurned() {
    return faceimages::imageOf(faceimages::astronautRGBA(), platform::UIImageOrientation::Right);
}

platform::UIImagePtr twoAstronauts() {
    return faceimages::imageOf(faceimages::sideBySide(faceimages::astronautRGBA()));
}

// Noise compresses badly: its sizes fall slowly with the quality.
platform::UIImagePtr noise() {
    cv::Mat rgb(300, 400, CV_8UC3);
    // The fixed seed makes the noise the same on every run; values span 0 to 255 because the upper
    // bound 256 is exclusive.
    cv::RNG(7).fill(rgb, cv::RNG::UNIFORM, 0, 256);
    return faceimages::imageOf(faceimages::withOpaqueAlpha(rgb));
}

INSTANTIATE_TEST_SUITE_P(
    PhotosAndLimits, UploadJpegOfPhotos,
    testing::Combine(testing::Values(PhotoCase{"Astronaut", &astronaut}, PhotoCase{"AstronautTurned", &astronautTurned},
                                     PhotoCase{"TwoAstronauts", &twoAstronauts}, PhotoCase{"Noise", &noise}),
                     testing::Values(2.0, 0.5, 0.2, 0.0, -1.0)),
    [](const testing::TestParamInfo<std::tuple<PhotoCase, double>>& info) {
        const double share = std::get<1>(info.param);
        // Share 0.2 is named LimitPercent20 and -1.0 NegativeLimit; lround keeps the percentage
        // whole.
        const std::string limit = share < 0 ? "NegativeLimit" : "LimitPercent" + std::to_string(std::lround(share * 100));
        return std::get<0>(info.param).name + ("_" + limit);
    });

TEST(UploadJpeg, PhotoThatNeverGetsUnderOneKibibyteIsSentAsEncodedAtTheLowestQuality) {
    const platform::UIImagePtr photo = faceimages::imageOf(faceimages::astronautRGBA());

    const platform::Bytes jpeg = jpegForUpload(*photo, 0);

    // Limit 0 is never met for this photo, so all eleven steps run and the bytes are those at the
    // last, slightly negative, quality.
    EXPECT_GE(jpeg.size(), 1024u);
    EXPECT_EQ(jpeg, platform::UIImageJPEGRepresentation(*photo, kAllQualities.back()));
}

TEST(UploadJpeg, PhotoWithinTheLimitIsSentAtFullQuality) {
    const platform::UIImagePtr photo = faceimages::imageOf(faceimages::astronautRGBA());

    const platform::Bytes jpeg = jpegForUpload(*photo, 100'000);

    // A limit of 100000 is met at once, so the result is the single full-quality encoding.
    EXPECT_EQ(jpeg, platform::UIImageJPEGRepresentation(*photo, 1.0));
}

}  // namespace
}  // namespace velorin

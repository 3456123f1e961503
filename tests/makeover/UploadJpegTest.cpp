#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "FaceImages.h"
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
            const long kibibytes = std::lround(std::max(quality, 0.0) * 100);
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
        EXPECT_EQ(encoder.asked[i], static_cast<double>(kAllQualities[i])) << "encoding " << i;
    }
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(jpeg.front(), encoder.asked.size()) << "the bytes are those of the last encoding";
}

INSTANTIATE_TEST_SUITE_P(Limits, UploadJpegLimit,
                         testing::Values(LimitCase{"FitsAtOnce", 100, 1}, LimitCase{"FitsAtHalfQuality", 50, 6},
                                         LimitCase{"FitsAtTheLowestStepAboveZero", 10, 10},
                                         LimitCase{"NeverFitsSoTenReEncodings", 0, 11},
                                         LimitCase{"NegativeLimitNeverReEncodes", -1, 1}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST(UploadJpeg, PhotoThatNeverGetsUnderOneKibibyteIsSentAsEncodedAtTheLowestQuality) {
    const platform::UIImagePtr photo = faceimages::imageOf(faceimages::astronautRGBA());

    const platform::Bytes jpeg = jpegForUpload(*photo, 0);

    EXPECT_GE(jpeg.size(), 1024u);
    EXPECT_EQ(jpeg, platform::UIImageJPEGRepresentation(*photo, kAllQualities.back()));
}

TEST(UploadJpeg, PhotoWithinTheLimitIsSentAtFullQuality) {
    const platform::UIImagePtr photo = faceimages::imageOf(faceimages::astronautRGBA());

    const platform::Bytes jpeg = jpegForUpload(*photo, 100'000);

    EXPECT_EQ(jpeg, platform::UIImageJPEGRepresentation(*photo, 1.0));
}

}  // namespace
}  // namespace velorin

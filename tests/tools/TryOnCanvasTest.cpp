/*
 * Checks that TryOnCanvas renders the same makeover as the whole-photo path. For each fixture
 * face, template and style, the JPEG files from canvas->render must decode pixel for pixel to what
 * renderTryOn on the whole photo decodes to once encoded at the same quality. The prepared cache
 * builds each fixture's landmarks, browless photo and canvas once and shares them across the cases
 * that use that fixture.
 */
#include "server/TryOnCanvas.h"

#include "server/BrowRemoval.h"
#include "tools/FacePhotos.h"
#include "tools/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace servertest;
using refserver::BrowColour;
using refserver::BrowSize;
using refserver::BrowStyle;

// Both paths encode at this one quality, since different qualities would make the decoded pixels
// differ.
constexpr int quality = 90;

struct Prepared {
    FacePhoto face;
    cv::Mat browless;
    std::optional<refserver::TryOnCanvas> canvas;
};

const Prepared& prepared(const std::string& fixture) {
    // Entries live for the whole process and are never erased, and std::map keeps references to
    // its elements valid across inserts, so the returned reference stays usable.
    static std::map<std::string, Prepared> made;
    auto found = made.find(fixture);
    if (found == made.end()) {
        Prepared fresh{facePhoto(fixture), {}, {}};
        fresh.browless = refserver::removeBrows(fresh.face.photo, fresh.face.landmarks);
        // make returns an optional; when it is empty, the test fails at the ASSERT in the test
        // body, not here.
        fresh.canvas = refserver::TryOnCanvas::make(fresh.face.photo, fresh.face.landmarks, browTemplates(), quality);
        found = made.emplace(fixture, std::move(fresh)).first;
    }
    return found->second;
}

struct TryOnCase {
    const char* fixture;
    const char* templateId;
    BrowStyle style;
};

class CanvasTryOn : public testing::TestWithParam<TryOnCase> {};

// The pictures a makeover answers with decode to what the whole photo, drawn and encoded whole,
// decodes to.
TEST_P(CanvasTryOn, DecodesAsTheWholePhotoRenderedAndEncoded) {
    const Prepared& face = prepared(GetParam().fixture);
    ASSERT_TRUE(face.canvas);
    // The result of find is dereferenced unchecked, so each templateId in the table must exist in
    // browTemplates().
    const refserver::BrowTemplate& brow = *browTemplates().find(GetParam().templateId);

    const auto files = face.canvas->render(face.face.landmarks, brow, GetParam().style);
    ASSERT_TRUE(files);
    const refserver::TryOn whole =
        refserver::renderTryOn(face.face.photo, face.browless, face.face.landmarks, brow, GetParam().style);

    // NORM_INF is the largest difference at any pixel, so 0.0 demands identical decoded pixels,
    // not merely close ones.
    EXPECT_EQ(cv::norm(decoded(files->result), decoded(jpegOf(whole.result, quality)), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(decoded(files->browLine), decoded(jpegOf(whole.browLine, quality)), cv::NORM_INF), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    FacesAndStyles, CanvasTryOn,
    testing::Values(TryOnCase{"astronaut.png", "A002", {BrowColour::Brown, 0.7, BrowSize::Large}},
                    TryOnCase{"astronaut.png", "NJ003", {BrowColour::Black, 1.0, BrowSize::Small}},
                    TryOnCase{"faces/Tom_Cruise_avp_2014_4.jpg", "B004", {BrowColour::Black, 0.4, BrowSize::Medium}},
                    TryOnCase{"faces/Tom_Cruise_avp_2014_4.jpg", "Y006", {BrowColour::Brown, 1.0, BrowSize::Large}},
                    TryOnCase{"faces/bald_guys.jpg", "S005", {BrowColour::Black, 0.8, BrowSize::Large}},
                    TryOnCase{"faces/2008_001009.jpg", "P003", {BrowColour::Brown, 0.5, BrowSize::Small}}));

}  // namespace

#include "server/BrowTemplates.h"
#include "server/TemplateTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace {

using namespace refserver;

double meanAround(const cv::Mat& mask, cv::Point2f centre, int radius) {
    cv::Mat disc = cv::Mat::zeros(mask.size(), CV_8UC1);
    cv::circle(disc, centre, radius, cv::Scalar(255), cv::FILLED);
    return cv::mean(mask, disc)[0];
}

// The opacity smoothed over a few hairs: the brow's shape without its strokes.
cv::Mat shapeOf(const cv::Mat& mask) {
    cv::Mat shape;
    mask.convertTo(shape, CV_32F);
    cv::GaussianBlur(shape, shape, cv::Size(), 2.5);
    return shape;
}

// How far, in pixels, the shape takes to fade from 60 % to 10 % of its peak, going from the middle
// of the brow square to its line towards the forehead.
double fadeWidth(const BrowTemplate& brow) {
    const cv::Mat shape = shapeOf(brow.mask);
    const cv::Point2f along = brow.spine[3] - brow.spine[1];
    const cv::Point2f up = cv::Point2f(along.y, -along.x) / float(cv::norm(along));
    cv::Point2f peak = brow.spine[2];
    for (int step = -30; step <= 30; ++step) {
        const cv::Point2f at = brow.spine[2] + up * float(step);
        if (shape.at<float>(cv::Point(at)) > shape.at<float>(cv::Point(peak))) {
            peak = at;
        }
    }
    const float top = shape.at<float>(cv::Point(peak));
    double sixty = -1;
    for (int step = 0; step < brow.mask.rows; ++step) {
        const cv::Point at(peak + up * float(step));
        if (!cv::Rect(cv::Point(0, 0), brow.mask.size()).contains(at)) {
            break;
        }
        const float level = shape.at<float>(at);
        if (sixty < 0 && level < 0.6f * top) {
            sixty = step;
        }
        if (level < 0.1f * top) {
            return step - sixty;
        }
    }
    return 0;
}

TEST(BrowTemplates, ShipsAMaskForEveryTemplateOfBothGenders) {
    std::string error;
    const auto templates = BrowTemplates::load(VELORIN_SERVER_TEMPLATES, error);
    ASSERT_TRUE(templates) << error;
    for (const Gender gender : {Gender::Woman, Gender::Man}) {
        for (const TemplateProfile& profile : templateProfiles(gender)) {
            const BrowTemplate* brow = templates->find(profile.id);
            ASSERT_NE(brow, nullptr) << profile.id;
            EXPECT_FALSE(brow->mask.empty()) << profile.id;
            // Drawn head on the left, as the placement expects, and dense along its middle line.
            EXPECT_LT(brow->spine[0].x, brow->spine[4].x) << profile.id;
            for (std::size_t point = 1; point <= 3; ++point) {
                EXPECT_GT(meanAround(brow->mask, brow->spine[point], 5), 100) << profile.id << " " << point;
            }
        }
    }
    EXPECT_EQ(templates->find("X001"), nullptr);
}

// A template is hair over skin: in the brow's body single strokes with bare skin between them, not
// a filled shape, and its opacity fades out towards the contour over several hairs' widths.
TEST(BrowTemplates, AreHairStrokesThatFadeTowardsTheirContour) {
    std::string error;
    const auto templates = BrowTemplates::load(VELORIN_SERVER_TEMPLATES, error);
    ASSERT_TRUE(templates) << error;
    for (const Gender gender : {Gender::Woman, Gender::Man}) {
        for (const TemplateProfile& profile : templateProfiles(gender)) {
            const BrowTemplate& brow = *templates->find(profile.id);
            const cv::Mat shape = shapeOf(brow.mask);
            double top = 0;
            cv::minMaxLoc(shape, nullptr, &top);
            const cv::Mat body = shape > 0.5 * top;
            cv::Mat bare;
            cv::compare(brow.mask, 0.4 * 255, bare, cv::CMP_LT);
            EXPECT_GT(double(cv::countNonZero(bare & body)) / cv::countNonZero(body), 0.1) << profile.id;
            EXPECT_GE(fadeWidth(brow), 8.0) << profile.id;
        }
    }
}

TEST(BrowTemplates, RefusesAFolderThatLacksATemplate) {
    testsupport::TempDir folder;
    for (const auto& entry : std::filesystem::directory_iterator(VELORIN_SERVER_TEMPLATES)) {
        if (entry.path().filename() != "NJ004.png") {
            std::filesystem::copy(entry.path(), folder.path());
        }
    }
    std::string error;
    EXPECT_FALSE(BrowTemplates::load(folder.path(), error));
    EXPECT_NE(error.find("NJ004"), std::string::npos) << error;
}

TEST(TemplateTable, ListsTheAppsTemplatesPerGender) {
    std::vector<std::string> woman;
    for (const TemplateProfile& profile : templateProfiles(Gender::Woman)) {
        woman.emplace_back(profile.id);
    }
    std::vector<std::string> man;
    for (const TemplateProfile& profile : templateProfiles(Gender::Man)) {
        man.emplace_back(profile.id);
    }
    EXPECT_EQ(woman, (std::vector<std::string>{"B004", "P003", "B001", "A002", "S005", "Y006"}));
    EXPECT_EQ(man, (std::vector<std::string>{"NJ001", "NJ002", "NJ003", "NJ004"}));
    EXPECT_NE(findTemplateProfile(Gender::Man, "NJ002"), nullptr);
    EXPECT_EQ(findTemplateProfile(Gender::Man, "B004"), nullptr);
}

}  // namespace

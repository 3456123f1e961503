#include "server/BrowTemplates.h"
#include "server/TemplateTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace refserver;

TEST(BrowTemplates, ShipsAMaskForEveryTemplateOfBothGenders) {
    std::string error;
    const auto templates = BrowTemplates::load(VELORIN_SERVER_TEMPLATES, error);
    ASSERT_TRUE(templates) << error;
    for (const Gender gender : {Gender::Woman, Gender::Man}) {
        for (const TemplateProfile& profile : templateProfiles(gender)) {
            const BrowTemplate* brow = templates->find(profile.id);
            ASSERT_NE(brow, nullptr) << profile.id;
            EXPECT_FALSE(brow->mask.empty()) << profile.id;
            // Drawn head on the left, as the placement expects.
            EXPECT_LT(brow->spine[0].x, brow->spine[4].x) << profile.id;
            EXPECT_GT(brow->mask.at<unsigned char>(cv::Point(brow->spine[2])), 100) << profile.id;
        }
    }
    EXPECT_EQ(templates->find("X001"), nullptr);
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

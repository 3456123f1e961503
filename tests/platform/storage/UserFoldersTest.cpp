/*
 * Tests how the home and pictures folders are resolved from the HOME and XDG_CONFIG_HOME variables
 * and the user-dirs.dirs file in the config folder. Each case builds a temporary home folder and
 * sets both variables through scoped helpers.
 */
#include "platform/storage/UserFolders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/storage/FileSystem.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace {

struct PicturesCase {
    const char* description;
    // The user-dirs.dirs file of the user's configuration, or none.
    std::optional<std::string> userDirs;
    // Below the home folder.
    const char* expected;
};

class PicturesFolder : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(PicturesFolder, IsTheConfiguredFolderElsePicturesInTheHomeFolder) {
    testsupport::TempDir home;
    const std::string config = home.file(".config");
    ASSERT_TRUE(platform::createDirectories(config));
    // Without userDirs the config folder exists but stays empty, so the default folder applies.
    if (GetParam().userDirs) {
        ASSERT_TRUE(platform::writeFileAtomically(config + "/user-dirs.dirs", *GetParam().userDirs));
    }
    testsupport::ScopedEnvironment homeVariable("HOME", home.path());
    testsupport::ScopedEnvironment configVariable("XDG_CONFIG_HOME", config);

    EXPECT_EQ(platform::picturesFolder(), home.file(GetParam().expected)) << GetParam().description;
}

// $HOME in the file stands for the home folder. A pictures entry that is only the home folder
// itself is not used and falls back to Pictures, and so does a file that names other folders only.
INSTANTIATE_TEST_SUITE_P(
    UserDirs, PicturesFolder,
    ::testing::Values(PicturesCase{"configured", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder"},
                      PicturesCase{"no configuration", std::nullopt, "Pictures"},
                      PicturesCase{"other folders only", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "Pictures"},
                      PicturesCase{"the home folder itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "Pictures"}));

TEST(HomeFolder, IsTheHomeVariableWhenSet) {
    testsupport::ScopedEnvironment home("HOME", std::string("/home/someone"));
    EXPECT_EQ(platform::homeFolder(), "/home/someone");
}

}  // namespace

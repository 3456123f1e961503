/*
 * Checks where AppFolders puts its data root. A root set by setDataRoot wins and an empty one
 * clears it; the default is velorin under an absolute XDG_DATA_HOME, or else under
 * HOME/.local/share. The named folders lie below the root. SavedVariable restores the environment
 * each test changes.
 */
#include "platform/storage/AppFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Restores an environment variable on destruction.
class SavedVariable {
public:
    // The value is copied at once, because the pointer from getenv can change when setenv runs
    // later.
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            value_ = value;
        }
    }
    ~SavedVariable() {
        if (value_) {
            ::setenv(name_, value_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object.
    const char* name_;
    std::optional<std::string> value_;
};

class AppFoldersTest : public testing::Test {
protected:
    void SetUp() override { platform::AppFolders::setDataRoot(""); }
    void TearDown() override { platform::AppFolders::setDataRoot(""); }

    // Members are built before SetUp and destroyed after TearDown, so each test's environment
    // changes are undone.
    SavedVariable savedDataHome_{"XDG_DATA_HOME"};
    SavedVariable savedHome_{"HOME"};
};

}  // namespace

TEST_F(AppFoldersTest, DefaultRootIsVelorinInTheXdgDataHome) {
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    ::setenv("HOME", "/home/someone", 1);

    EXPECT_EQ(platform::AppFolders::dataRoot(), "/xdg/data/velorin");
}

TEST_F(AppFoldersTest, DefaultRootFallsBackToLocalShareInHomeWithoutAnAbsoluteXdgDataHome) {
    ::setenv("HOME", "/home/someone", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::AppFolders::dataRoot(), "/home/someone/.local/share/velorin");

    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(platform::AppFolders::dataRoot(), "/home/someone/.local/share/velorin");

    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative value counts as no value, like unset or empty.
    EXPECT_EQ(platform::AppFolders::dataRoot(), "/home/someone/.local/share/velorin");
}

TEST_F(AppFoldersTest, ASetRootWinsUntilItIsClearedAgain) {
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);

    platform::AppFolders::setDataRoot("/chosen/root");
    EXPECT_EQ(platform::AppFolders::dataRoot(), "/chosen/root");

    platform::AppFolders::setDataRoot("");
    EXPECT_EQ(platform::AppFolders::dataRoot(), "/xdg/data/velorin");
}

TEST_F(AppFoldersTest, NamedFoldersLieUnderTheRoot) {
    platform::AppFolders::setDataRoot("/root");

    EXPECT_EQ(platform::AppFolders::documents(), "/root/Documents");
    EXPECT_EQ(platform::AppFolders::preferences(), "/root/Library/Preferences");
    EXPECT_EQ(platform::AppFolders::caches(), "/root/Library/Caches");
}

/*
 * Checks how face detection behaves when the shared face classifier's cascade resource is missing,
 * appears later, cannot be read, or disappears after loading. Before each test the fixture clears
 * the shared classifier and points the main bundle's resource path at an empty temporary folder.
 * Afterwards it restores the earlier path and clears the classifier again, so no loaded classifier
 * carries over between tests. Each check runs FaceDetect on the astronaut photo: a crop means the
 * classifier loaded, and null means it did not. SystemLogCapture collects the log lines written
 * while it exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FaceImages.h"
#include "makeover/FaceClassifier.h"
#include "makeover/FaceDetection.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/Bundle.h"
#include "support/TempDir.h"

namespace velorin {
namespace {

// The exact line that each failed load must leave in the system log; the tests compare the whole
// line.
constexpr const char* kMissingClassifierLine = "RROR: Could not load classifier cascade";

// Every check of these tests starts without a loaded classifier and with an empty resource folder.
class FaceClassifierLoading : public testing::Test {
protected:
    void SetUp() override {
        // The shipped cascade path is read before the resource path is redirected, so
        // installCascade can still copy from it. value_or("") turns a missing resource into an
        // empty string, which the assertion then rejects.
        shippedCascade_ = platform::Bundle::main().pathForResource("haarcascade_frontalface_alt", "xml").value_or("");
        ASSERT_FALSE(shippedCascade_.empty()) << "the build copies the cascade into the resources";
        // Clearing before redirecting means the first check of each test searches the empty folder
        // instead of reusing a classifier loaded by an earlier test.
        forgetSharedFaceClassifierForTesting();
        platform::Bundle::main().setResourcePath(folder_.path());
    }
    void TearDown() override {
        platform::Bundle::main().setResourcePath(previousRoot_);
        forgetSharedFaceClassifierForTesting();
    }

    void installCascade() const {
        // overwrite_existing lets a test replace a broken file it wrote earlier with the real
        // cascade.
        std::filesystem::copy_file(shippedCascade_, cascadePath(), std::filesystem::copy_options::overwrite_existing);
    }
    std::string cascadePath() const { return folder_.file("haarcascade_frontalface_alt.xml"); }
    // A fresh FaceDetection for every check, so anything kept between checks must come from the
    // shared classifier.
    platform::UIImagePtr check() { return FaceDetection().FaceDetect(*photo_); }

    // Member initialisers run before SetUp, so this captures the resource path that was in force
    // before the redirect.
    const std::string previousRoot_ = platform::Bundle::main().resourcePath();
    std::string shippedCascade_;
    testsupport::TempDir folder_;
    const platform::UIImagePtr photo_ = faceimages::imageOf(faceimages::astronautRGBA());
};

TEST_F(FaceClassifierLoading, MissingResourceGivesNothingAndOneLogLinePerCheck) {
    // Three rounds show that a missing file is not remembered: each check tries again and logs
    // exactly one line.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A new capture each round, so each round's lines are counted on their own.
        const platform::SystemLogCapture log;
        EXPECT_EQ(check(), nullptr);
        EXPECT_EQ(log.lines(), std::vector<std::string>{kMissingClassifierLine}) << "check " << attempt;
    }
}

TEST_F(FaceClassifierLoading, ResourceThatAppearsLaterIsLoadedByTheNextCheck) {
    // The failed first check must not be cached, since the check after the install has to succeed.
    EXPECT_EQ(check(), nullptr);

    installCascade();
    const platform::SystemLogCapture log;

    EXPECT_NE(check(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FaceClassifierLoading, UnreadableFileGivesNothingWithoutALogLineAndIsReadAgainNextTime) {
    // Well-formed XML that is cut short, then plain text: both give null with no log line, because
    // the log line is reserved for a missing file.
    std::ofstream(cascadePath()) << "<?xml version=\"1.0\"?><opencv_storage><broken>";
    const platform::SystemLogCapture log;

    EXPECT_EQ(check(), nullptr);
    std::ofstream(cascadePath(), std::ios::trunc) << "not a cascade at all";
    EXPECT_EQ(check(), nullptr);
    installCascade();
    EXPECT_NE(check(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FaceClassifierLoading, LoadedClassifierIsKeptWhenTheResourceGoesAway) {
    installCascade();
    ASSERT_NE(check(), nullptr);

    // After a successful load the file is removed. The next check still finds a face without
    // logging, so the loaded classifier is kept and not reloaded.
    std::filesystem::remove(cascadePath());
    const platform::SystemLogCapture log;

    EXPECT_NE(check(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace velorin

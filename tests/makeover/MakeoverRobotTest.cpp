/*
 * Runs the makeover robot in process and checks its exit status, output image, standard error and
 * action log, plus its command-line parsing. Before each test the fixture saves the bundle's
 * resource path, removes any installed clock and resets the run loop. After it, the fixture
 * detaches the application delegate, resets the loop and restores resources, data root and user
 * defaults. options() writes a TestBundle holding the given parameters and points the robot's
 * photo, output, data folder and resources at the work folder. run() captures standard error
 * around runMakeoverRobot.
 */
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "FakeMakeoverServer.h"
#include "InProcessReferenceServer.h"
#include "UploadScreenHarness.h"
#include "app/AppDelegate.h"
#include "app/MakeoverRobot.h"
#include "diagnostics/ActionLogMessages.h"
#include "home/WebViewController.h"
#include "platform/camera/PortraitPictures.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "support/TempDir.h"

namespace uploadscreen {
namespace {

using Arguments = std::vector<std::string>;

std::string fixture(const std::string& name) {
    // The environment variable overrides the fixture folder; otherwise the one beside the source
    // resources is used.
    const char* folder = std::getenv("VELORIN_TEST_FIXTURES");
    return (folder != nullptr ? std::string(folder) : std::string(VELORIN_SOURCE_RESOURCES "/../tests/fixtures")) +
           "/" + name;
}

// One run of the robot in this process, with its own data folder and resources, put back after.
class MakeoverRobotRun : public testing::Test {
protected:
    void SetUp() override {
        previousResources_ = platform::Bundle::main().resourcePath();
        // Clearing the clock and the loop keeps timers from an earlier test out of this run.
        platform::installClock(nullptr);
        platform::RunLoop::main().reset();
    }

    void TearDown() override {
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
        platform::RunLoop::main().reset();
        platform::Bundle::main().setResourcePath(previousResources_);
        platform::AppFolders::setDataRoot("");
        platform::UserDefaults::resetStandardForTesting();
    }

    velorin::MakeoverRobotOptions options(const platform::Map& parameters, const std::string& photo) {
        // Kept as a member so the bundle's folder outlives the robot's run and is replaced on the
        // next call.
        bundle_ = std::make_unique<TestBundle>(parameters);
        velorin::MakeoverRobotOptions robot;
        robot.photo = photo;
        robot.out = work.file("result.jpg");
        robot.dataDir = work.file("data");
        robot.resources = bundle_->path();
        return robot;
    }

    // Runs the robot and keeps what it wrote to standard error.
    int run(const velorin::MakeoverRobotOptions& robot) {
        // Capture and GetCapturedStderr must pair up, so nothing returns between them.
        testing::internal::CaptureStderr();
        const int status = velorin::runMakeoverRobot(robot);
        errors = testing::internal::GetCapturedStderr();
        return status;
    }

    testsupport::TempDir work;
    std::string errors;

private:
    std::unique_ptr<TestBundle> bundle_;
    std::string previousResources_;
};

TEST_F(MakeoverRobotRun, WritesTheFirstResultImageOfTheReferenceServerToItsFile) {
    std::string error;
    const InProcessReferenceServer* server = InProcessReferenceServer::shared(error);
    // Without a started server the test stops and shows the start error.
    ASSERT_NE(server, nullptr) << error;
    platform::Map parameters = sourceParameters();
    // The robot's configuration then sends its requests to the in-process server instead of the
    // addresses in the source parameters.
    server->takeOverAddresses(parameters);

    const int status = run(options(parameters, fixture("astronaut.jpg")));

    ASSERT_EQ(status, velorin::kRobotSucceeded) << errors;
    const cv::Mat result = cv::imread(work.file("result.jpg"));
    ASSERT_FALSE(result.empty());
    // The camera's still of the photo: its centre in the screen's portrait proportions, mirrored.
    const cv::Mat photo = cv::imread(fixture("astronaut.jpg"));
    cv::Mat still;
    // portraitRegion cuts the 375 by 667 screen proportion out of the photo's centre, and flip
    // code 1 mirrors it left to right, as the camera's still.
    cv::flip(photo(platform::portraitRegion(photo.size(), 375.0 / 667.0)), still, 1);
    ASSERT_EQ(result.size(), still.size());
    // A nonzero L1 distance from the plain still shows the result is not just the camera's
    // picture.
    EXPECT_GT(cv::norm(result, still, cv::NORM_L1), 0) << "the brows are tried on";

    // The way a user goes, as the action log saw it.
    std::vector<std::string> steps;
    // Keeps only the listed steps, in the order logged, and collapses a step repeated back to back
    // into one entry. A step that recurs after a different one is added again and fails the
    // comparison.
    for (const std::string& message : velorin::testing::actionLogMessages()) {
        for (const char* step : {"Action:hiddenWelcomeAd", "Action:startBtnPressed:", "Page:ViewController",
                                 "Action:GetWomanTemplates:", "Page:GPUCameraViewController", "Action:TakePhoto:",
                                 "Page:CourseViewController", "Action:nextBtnPressed:"}) {
            if (message == step && (steps.empty() || steps.back() != step)) {
                steps.push_back(step);
            }
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"Action:hiddenWelcomeAd", "Action:startBtnPressed:",
                                               "Page:ViewController", "Action:GetWomanTemplates:",
                                               "Page:GPUCameraViewController", "Action:TakePhoto:",
                                               "Page:CourseViewController", "Action:nextBtnPressed:"}));
}

TEST_F(MakeoverRobotRun, PrintsTheAlertAndFailsForAPhotoWithoutAFace) {
    const std::string photo = work.file("wall.png");
    // A flat grey 640 by 480 picture, which has no face to find.
    cv::imwrite(photo, cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));

    const int status = run(options(sourceParameters(), photo));

    EXPECT_EQ(status, velorin::kRobotSawAnAlert);
    // Both parts of the upload screen's alert text must reach standard error.
    EXPECT_NE(errors.find("人脸图像不清晰"), std::string::npos) << errors;
    EXPECT_NE(errors.find("请重新上传！"), std::string::npos) << errors;
}

// The run ends with the upload screen's alert on the window; the screens refer back to the
// application's delegate, which owns the window.
TEST_F(MakeoverRobotRun, LeavesNothingAliveOnceTheApplicationLetsGoOfItsDelegate) {
    const std::string photo = work.file("wall.png");
    cv::imwrite(photo, cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));
    // Same faceless run as above, so the upload screen's alert is the state under test.
    ASSERT_EQ(run(options(sourceParameters(), photo)), velorin::kRobotSawAnAlert) << errors;
    std::shared_ptr<velorin::AppDelegate> app = velorin::AppDelegate::shared();
    ASSERT_NE(app, nullptr);
    // Weak pointers watch each object's lifetime without holding it.
    const std::weak_ptr<velorin::AppDelegate> session = app;
    const std::weak_ptr<platform::UIWindow> window = app->window();
    const std::weak_ptr<velorin::WebViewController> home = app->webViewController();
    ASSERT_TRUE(platform::visibleAlert(*app->window()).has_value());

    // The application's own reference, the test's and any block still queued on the main loop are
    // the holders dropped here; after that all three weak pointers must have expired.
    platform::UIApplication::sharedApplication().setDelegate(nullptr);
    app.reset();
    platform::RunLoop::main().reset();

    EXPECT_TRUE(session.expired());
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(home.expired());
}

TEST_F(MakeoverRobotRun, GivesUpAtItsTimeLimitWhenNoResultComes) {
    FakeMakeoverServer server;
    // Holding the upload keeps any answer from coming, so only the half-second limit can end the
    // run.
    server.hold(FakeMakeoverServer::Place::Upload);
    platform::Map parameters = sourceParameters();
    pointMakeoverAddressesAt(parameters, server.base());
    velorin::MakeoverRobotOptions robot = options(parameters, fixture("astronaut.jpg"));
    robot.timeLimitSeconds = 0.5;

    const int status = run(robot);

    EXPECT_EQ(status, velorin::kRobotTimedOut);
    EXPECT_NE(errors.find("gave up"), std::string::npos) << errors;
}

struct ArgumentsCase {
    const char* name;
    Arguments arguments;
    std::optional<int> womanManFlag;
};

class MakeoverRobotArguments : public testing::TestWithParam<ArgumentsCase> {};

// A parse succeeds only with --photo, --gender woman or man, and --out, in any order. --data-dir
// and --resources may be added, while an unknown option or an option with no value is rejected
// with a message.
TEST_P(MakeoverRobotArguments, AreAcceptedOnlyWithPhotoGenderAndOut) {
    std::string error;

    const auto parsed = velorin::parseMakeoverRobotArguments(GetParam().arguments, error);

    ASSERT_EQ(parsed.has_value(), GetParam().womanManFlag.has_value()) << error;
    if (parsed) {
        EXPECT_EQ(parsed->womanManFlag, *GetParam().womanManFlag);
        EXPECT_EQ(parsed->photo, "me.jpg");
        EXPECT_EQ(parsed->out, "result.jpg");
    } else {
        EXPECT_FALSE(error.empty());
    }
}

// The gender maps to the flag: woman 0, man 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, MakeoverRobotArguments,
    testing::Values(
        ArgumentsCase{"Woman", {"--photo", "me.jpg", "--gender", "woman", "--out", "result.jpg"}, 0},
        ArgumentsCase{"ManWithFolders",
                      {"--gender", "man", "--out", "result.jpg", "--photo", "me.jpg", "--data-dir", "d", "--resources", "r"},
                      1},
        ArgumentsCase{"NoOut", {"--photo", "me.jpg", "--gender", "woman"}, std::nullopt},
        ArgumentsCase{"OtherGender", {"--photo", "me.jpg", "--gender", "child", "--out", "result.jpg"}, std::nullopt},
        ArgumentsCase{"OptionWithoutValue", {"--photo", "me.jpg", "--gender", "woman", "--out"}, std::nullopt},
        ArgumentsCase{"UnknownOption", {"--photo", "me.jpg", "--gender", "woman", "--out", "r.jpg", "--fast", "1"},
                      std::nullopt}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace uploadscreen

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "makeover/CourseViewController.h"
#include "makeover/ResultViewController.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/values/Value.h"
#include "support/TempDir.h"

namespace uploadscreen {

// The app's resource folder in the source tree.
std::string sourceResources();

// The app's configuration as the resources hold it.
platform::Map sourceParameters();

// Points the makeover exchanges at a server whose base address ends with "/": the upload at
// "upload", the makeover request at "makeup", the images below the base.
void pointMakeoverAddressesAt(platform::Map& parameters, const std::string& base);

// Replaces `from` by `to` in every address of the configuration's "URL" entry.
void rewriteAddresses(platform::Map& parameters, const std::string& from, const std::string& to);

// A copy of the app's resources in a temporary folder, with the given configuration.
class TestBundle {
public:
    explicit TestBundle(const platform::Map& parameters);
    const std::string& path() const { return folder_.path(); }

private:
    testsupport::TempDir folder_;
};

// A new data root for one test, with fresh user defaults; the analytics client, started once per
// process, keeps the folders of its own.
std::unique_ptr<testsupport::TempDir> freshDataRoot();

// The astronaut portrait of the fixtures, one frontal face.
platform::UIImagePtr astronautPhoto();

// A user's view of the app around the upload screen: a visible window whose root navigation stack
// holds a stand-in for the camera screen, the application's delegate with its session, a manual
// clock, fresh documents and settings folders, and the resources of `bundle`.
class UploadScreenTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Uses a copy of the app's resources whose configuration `edit` has changed.
    void useParameters(const std::function<void(platform::Map&)>& edit);

    // Pushes a new upload screen onto the stack, as the camera screen does, and lets the push end.
    std::shared_ptr<velorin::CourseViewController> openUploadScreen();

    // Runs the main loop until the condition holds, for at most ten seconds of real time.
    static bool waitFor(const std::function<bool()>& condition);
    // Lets every transition and fade that is running end.
    void finishAnimations();
    // The types ("pageBegin", "pageEnd") of the analytics client's entries for the page, oldest first.
    static std::vector<std::string> analyticsPageEntries(const std::string& page);
    // Runs a GET of the test's own through the main loop to the address and back; the notices of the
    // screen's requests that were answered before it have then been delivered.
    void roundTripTo(const std::string& address);

    // Touches the button of the upload screen that shows `title` at its centre.
    void tapButton(const std::string& title);
    void tapPhoto();
    std::optional<platform::VisibleAlert> alert() const { return platform::visibleAlert(*window); }
    // Touches the alert's one button.
    void answerAlert();

    bool overlayShown() const;
    // The result screen presented over the makeover stack, when there is one.
    std::shared_ptr<velorin::ResultViewController> resultScreen() const;
    std::shared_ptr<platform::UIViewController> topScreen() const { return stack->topViewController(); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<velorin::AppDelegate> session;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> camera;
    std::shared_ptr<platform::UINavigationController> stack;
    std::shared_ptr<velorin::CourseViewController> screen;

private:
    std::unique_ptr<testsupport::TempDir> dataRoot_;
    std::unique_ptr<TestBundle> bundle_;
    std::string previousResources_;
};

}  // namespace uploadscreen

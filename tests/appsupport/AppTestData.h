#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/values/Value.h"
#include "support/TempDir.h"

namespace appsupport {

// The app's resource folder in the source tree.
std::string sourceResources();

// A copy of the app's resources whose configuration sends every exchange to `base` in place of the
// shipped server.
class ResourcesFor {
public:
    explicit ResourcesFor(const std::string& base);
    const std::string& path() const { return folder_.path(); }

private:
    testsupport::TempDir folder_;
};

// Runs the main run loop until the condition holds; false after 10 s of real time.
bool runMainLoopUntil(const std::function<bool()>& condition);

// A fresh data root, fresh user defaults, a clean main run loop and a manual clock; the resources
// are the source tree's unless the test uses others.
class AppDataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void useResources(const std::string& path);
    // Runs the main run loop until the condition holds; false after 10 s of real time.
    static bool waitFor(const std::function<bool()>& condition);

    testsupport::TempDir dataRoot;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

}  // namespace appsupport

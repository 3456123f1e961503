#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/values/Value.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace hometest {

// The app's resource folder in the source tree.
std::string sourceResources();

// A copy of the app's resources whose configuration sends every exchange to `base` in place of the
// shipped server; `edit` may change the configuration further.
class ResourcesFor {
public:
    explicit ResourcesFor(const std::string& base, const std::function<void(platform::Map&)>& edit = {});
    const std::string& path() const { return folder_.path(); }

private:
    testsupport::TempDir folder_;
};

// The content server on loopback: it answers GET "/content/<name>" with the files put there, and
// can cut a file off half-way (the connection drops) or hold it until released.
class ContentServer {
public:
    ContentServer();
    ~ContentServer();

    void put(const std::string& name, std::string body);
    void cutOff(const std::string& name);
    void hold(const std::string& name);
    void release();

    // "http://127.0.0.1:<port>", the base that ResourcesFor takes.
    std::string base() const { return loopback_.url(); }
    // Names asked for, in order of arrival.
    std::vector<std::string> requested() const;
    int timesRequested(const std::string& name) const;
    // Whether a held file has been asked for and is waiting.
    bool isHolding() const;

    testsupport::LoopbackServer& loopback() { return loopback_; }

private:
    enum class Mode { Serve, CutOff, Hold };
    void answer(const std::string& name, httplib::Response& response);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Mode> modes_;
    std::vector<std::string> requested_;
    int holding_ = 0;
    bool releasedAll_ = false;
    testsupport::LoopbackServer loopback_;
};

// A fresh data root, fresh user defaults, a clean main run loop, a manual clock and the resources
// of `useResources`.
class HomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void useResources(const std::string& path);
    // Runs the main run loop until the condition holds; false after 10 s of real time.
    static bool waitFor(const std::function<bool()>& condition);

    testsupport::TempDir dataRoot;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

}  // namespace hometest

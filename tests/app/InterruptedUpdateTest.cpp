/*
 * Runs the real program as a child process partway through a home-page update and kills it while
 * one file is still held by the content server. It then launches the app in this process on the
 * same data root and checks that the old page, slot and version are still in force. AppProcess
 * spawns and owns the child. InterruptedUpdate waits for background work before restoring defaults
 * and the bundle's resource path.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "appsupport/AppTestData.h"
#include "appsupport/ContentServer.h"
#include "home/HtmlBundleSlot.h"
#include "home/WebViewController.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIWebView.h"
#include "platform/web/WebAddress.h"

// The parent's environment is copied into the child's, so it has to be reachable here.
extern char** environ;

namespace velorin::testing {
namespace {

// The app as a process of its own, headless, on the given data root and resources; killed at the
// end of the test at the latest.
class AppProcess {
public:
    AppProcess(const std::string& dataRoot, const std::string& resources, const std::string& runtimeFolder) {
        std::vector<std::string> arguments{VELORIN_PROGRAM, "--headless", "--data-dir", dataRoot, "--resources",
                                           resources};
        // The child gets the runtime folder as both its runtime folder and its home. The parent's
        // values of these two variables and of the session bus address are left out.
        std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtimeFolder, "HOME=" + runtimeFolder};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("HOME=") &&
                !entry.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
                environment.push_back(entry);
            }
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // posix_spawn needs both arrays ended by a null pointer; the strings they point into live
        // until the call returns.
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        // When spawning fails the pid is set to 0, so started() is false and kill() does nothing.
        if (::posix_spawn(&pid_, VELORIN_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = 0;
        }
    }
    ~AppProcess() { kill(); }

    bool started() const { return pid_ > 0; }
    // The child is reaped after SIGKILL, and the pid cleared so that the destructor's second call
    // does nothing.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
};

class InterruptedUpdate : public AppTest {
protected:
    void TearDown() override {
        // Background work from the launch must be done before AppTest resets the data root under
        // it.
        platform::DispatchQueue::global().waitUntilIdle();
        AppTest::TearDown();
        platform::Bundle::main().setResourcePath(appsupport::sourceResources());
        platform::UserDefaults::resetStandardForTesting();
    }
};

TEST_F(InterruptedUpdate, AppKilledMidDownloadShowsTheOldHomePageAtItsNextLaunch) {
    appsupport::ContentServer server;
    // "#v2.0" is newer than the stored "1.5", so the child starts an update that lists two files.
    server.put("cache.manifest", "CACHE MANIFEST\n#v2.0\nCACHE:\nstyle.css\nslow.css\nNETWORK:\n*\n");
    server.put("style.css", "body{}");
    server.put("slow.css", "body{color:red}");
    server.put("index.html", "<title>新首页</title>");
    // Holding slow.css stalls the download, so the child can be killed with the update unfinished.
    server.hold("slow.css");
    const appsupport::ResourcesFor resources(server.base());

    // What an earlier run left: the first download slot active, the tour of this version seen.
    platform::UserDefaults::resetStandardForTesting();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // With slot File1 active the update goes into httpFile2, which the last check looks at.
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File1);
    defaults.setString("httpVersion", "1.5");
    defaults.setString("defaultVersion",
                       platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
    defaults.setBool("welcomePageFlag", true);
    // The defaults are written to disk so that the child process reads them.
    ASSERT_TRUE(defaults.synchronize());
    const std::string oldBundle = platform::AppFolders::documents() + "/httpFile1";
    ASSERT_TRUE(platform::createDirectories(oldBundle));
    ASSERT_TRUE(platform::writeFileAtomically(oldBundle + "/index.html", std::string("<title>旧首页</title>")));

    testsupport::TempDir runtime;
    {
        AppProcess app(dataRoot.path(), resources.path(), runtime.path());
        ASSERT_TRUE(app.started());
        // The two files are asked for side by side, in either order.
        ASSERT_TRUE(appsupport::runMainLoopUntil(
            [&] { return server.isHolding() && server.timesRequested("style.css") > 0; }));
        EXPECT_EQ(server.timesRequested("style.css"), 1);
        // The kill happens while slow.css is still held, before the server lets it go.
        app.kill();
    }
    server.release();
    // The next run's own check finds nothing newer, so that only the interrupted update is seen.
    server.put("cache.manifest", "CACHE MANIFEST\n#v1.5\n");

    // Fresh defaults make the in-process launch read what is on disk after the child's run.
    platform::UserDefaults::resetStandardForTesting();
    // The launch uses the same resources folder, and so the same server, as the child.
    platform::Bundle::main().setResourcePath(resources.path());
    ASSERT_TRUE(launch());
    // Lets the launch's page load and version check finish before the checks.
    platform::RunLoop::main().runUntilIdle();
    const auto home = delegate->webViewController();
    // The old page is shown, slot File1 stays active, the version stays "1.5" and no part of the
    // new bundle was kept.
    EXPECT_EQ(home->title(), "旧首页");
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScriptFromString("document.location.href"),
              platform::fileAddressOfPath(oldBundle + "/index.html"));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("httpVersion"), "1.5");
    EXPECT_FALSE(platform::fileExists(platform::AppFolders::documents() + "/httpFile2/slow.css"));
}

}  // namespace
}  // namespace velorin::testing

/*
 * Tests the web-bundle updater against a local content server. Each test publishes a cache
 * manifest with its files, starts a check, and waits until the manifest is handled and the
 * download batch ends. It then checks the active bundle slot, the stored httpVersion default, the
 * files written under the documents folder, and the system log. A batch downloads into a slot
 * folder other than the active one, and the slot and stored version change only after every file
 * of the batch has arrived. The tests cover version comparison, failed or cut-off files, unsafe
 * file names, and dropped or concurrent updaters.
 */
#include "home/UpdateMainHtml.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appsupport/ContentServer.h"
#include "appsupport/AppTestData.h"
#include "home/HtmlBundleSlot.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/SystemLog.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"

namespace velorin {
namespace {

using Files = std::map<std::string, std::string>;

// Fixture shared by every updater test. It serves the bundle from a local content server and
// starts each test with the stored version "1.0", which the assertions use to show that nothing
// new was stored.
class BundleUpdate : public appsupport::AppDataTest {
protected:
    void SetUp() override {
        AppDataTest::SetUp();
        // The resources object has to live as long as the test because useResources is handed only
        // its path, so the fixture owns it in resources_.
        resources_ = std::make_unique<appsupport::ResourcesFor>(server.base());
        useResources(resources_->path());
        // Baseline version. The later checks of storedVersion() == "1.0" prove that a refused or
        // failed update left it untouched.
        defaults().setString("httpVersion", "1.0");
    }

    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // A manifest of that version listing the files (the home page is served besides).
    void publish(const std::string& version, const Files& files) {
        // For publish("2", {{"style.css", ...}}) this produces "CACHE
        // MANIFEST\n#v2\nCACHE:\nstyle.css\nNETWORK:\n*\n". After a complete update the stored
        // version reads "2", so the #v line carries the version.
        std::string manifest = "CACHE MANIFEST\n#v" + version + "\nCACHE:\n";
        for (const auto& [name, body] : files) {
            manifest += name + "\n";
            server.put(name, body);
        }
        server.put("cache.manifest", manifest + "NETWORK:\n*\n");
        // index.html is served without being listed. allFileCount() is 3 for two listed files, so
        // the updater fetches the home page in addition to the listed files.
        server.put("index.html", "<html><title>v" + version + "</title></html>");
    }

    // Returned as a shared pointer so the caller decides how long the updater lives. Dropping it
    // cancels the batch, as DroppedUpdaterCancelsItsBatchAndSwitchesNothing shows.
    std::shared_ptr<UpdateMainHtml> startCheck() {
        auto updater = std::make_shared<UpdateMainHtml>();
        updater->checkHtmlFileVersion();
        return updater;
    }

    // Checks and waits until the manifest is handled and any batch it started has ended.
    void checkAndWait() {
        // The version wait comes first, so the queue wait only runs once the manifest has been
        // handled. A check whose manifest fetch fails leaves httpVersion() empty, so those tests
        // wait on the log instead.
        const auto updater = startCheck();
        ASSERT_TRUE(waitFor([&] { return !updater->httpVersion().empty(); }));
        ASSERT_TRUE(waitFor([&] { return updater->networkQueue() == nullptr; }));
    }

    std::string documentsFile(const std::string& name) const {
        const auto bytes = platform::readFile(platform::joinPath(platform::AppFolders::documents(), name));
        // Unreadable or absent files give "<missing>", which differs from every body the tests
        // publish.
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }

    void putDocumentsFile(const std::string& name, const std::string& text) {
        const std::string path = platform::joinPath(platform::AppFolders::documents(), name);
        // Creates the parent folder first. For "httpFile1/index.html" that is documents/httpFile1.
        ASSERT_TRUE(platform::createDirectories(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(platform::writeFileAtomically(path, text));
    }

    // An absent key reads as "<missing>", which keeps it distinct from an empty stored version.
    std::string storedVersion() { return defaults().stringForKey("httpVersion").value_or("<missing>"); }

    appsupport::ContentServer server;
    // Captures system log lines for the whole test so that success and failure messages can be
    // checked.
    platform::SystemLogCapture log;

private:
    std::unique_ptr<appsupport::ResourcesFor> resources_;
};

// The first update moves from AppCopy to File1 and builds nested folders for img/a/b.png. The next
// two updates alternate between File2 and File1.
TEST_F(BundleUpdate, CompleteUpdatesActivateTheFirstFolderThenAlternate) {
    publish("2", {{"style.css", "body{}"}, {"img/a/b.png", "png bytes"}});
    checkAndWait();
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(storedVersion(), "2");
    EXPECT_EQ(documentsFile("httpFile1/index.html"), "<html><title>v2</title></html>");
    EXPECT_EQ(documentsFile("httpFile1/style.css"), "body{}");
    EXPECT_EQ(documentsFile("httpFile1/img/a/b.png"), "png bytes");
    EXPECT_TRUE(log.contains("---------所有更新文件下载成功--------"));

    publish("3", {{"style.css", "body{color:red}"}});
    checkAndWait();
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File2);
    EXPECT_EQ(documentsFile("httpFile2/style.css"), "body{color:red}");
    // The inactive folder keeps its earlier contents when the other slot is written.
    EXPECT_EQ(documentsFile("httpFile1/style.css"), "body{}");

    publish("4", {{"style.css", "body{color:blue}"}});
    checkAndWait();
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(storedVersion(), "4");
    EXPECT_EQ(documentsFile("httpFile1/style.css"), "body{color:blue}");
    // img/a/b.png came with version 2 and is not in version 4, so its absence shows the target
    // folder is emptied before the new files are written.
    EXPECT_EQ(documentsFile("httpFile1/img/a/b.png"), "<missing>");
}

// One version comparison. stored may be a string, a number, or an empty Value for "nothing
// stored"; updates says whether the home page gets fetched and File1 activated.
struct VersionCase {
    const char* name;
    const char* manifestVersion;
    platform::Value stored;
    bool updates;
};

class VersionComparison : public BundleUpdate, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionComparison, UpdatesOnlyForAStrictlyHigherNumberThanTheStoredOne) {
    defaults().setObject("httpVersion", GetParam().stored);
    publish(GetParam().manifestVersion, {{"style.css", "body{}"}});
    checkAndWait();
    // index.html is only requested when an update starts, so its request count tells whether the
    // comparison led to an update.
    EXPECT_EQ(server.timesRequested("index.html"), GetParam().updates ? 1 : 0);
    EXPECT_EQ(currentHtmlBundleSlot(), GetParam().updates ? HtmlBundleSlot::File1 : HtmlBundleSlot::AppCopy);
}

// Worked cases. "1.9" against "1.10" updates, because 1.9 > 1.10 read as decimals. "1.0.3" against
// "1.0.2" does not, because reading stops at the second point and both give 1.0. "inf" and an
// absent stored value never update.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionComparison,
    ::testing::Values(VersionCase{"DecimalNotDotted", "1.9", "1.10", true},
                      VersionCase{"EqualNumbers", "2", "2.0", false},
                      VersionCase{"ReadingStopsAtTheSecondPoint", "1.0.3", "1.0.2", false},
                      VersionCase{"LowerVersion", "0.9", "1.0", false},
                      VersionCase{"StoredAsANumber", "1.5", platform::Value(1.0), true},
                      VersionCase{"InfinityIsNoNumber", "inf", "1.0", false},
                      VersionCase{"NothingStored", "9", platform::Value(), false}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// slow.css is held so the batch is caught half done. Two of the three files (index.html and a.css)
// are in, and neither the slot nor the stored version has moved yet.
TEST_F(BundleUpdate, SwitchesOnlyOnceTheLastFileHasArrived) {
    publish("2", {{"a.css", "a"}, {"slow.css", "slow"}});
    server.hold("slow.css");
    const auto updater = startCheck();
    ASSERT_TRUE(waitFor([&] { return server.isHolding() && updater->downloadFileCount() == 2; }));
    EXPECT_EQ(updater->allFileCount(), 3);
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::AppCopy);
    EXPECT_EQ(storedVersion(), "1.0");

    server.release();
    ASSERT_TRUE(waitFor([&] { return updater->networkQueue() == nullptr; }));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(storedVersion(), "2");
}

// Slot File1 is active, so the batch writes File2. Resetting the slot to AppCopy mid-download
// still ends with File2 active, so the target folder is fixed when the batch starts.
TEST_F(BundleUpdate, SlotResetWhileDownloadingStillActivatesTheFolderThatWasWritten) {
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File1);
    putDocumentsFile("httpFile1/index.html", "old download");
    publish("2", {{"slow.css", "slow"}});
    server.hold("slow.css");
    const auto updater = startCheck();
    ASSERT_TRUE(waitFor([&] { return server.isHolding(); }));
    // As the welcome tour does when a new app version starts.
    setCurrentHtmlBundleSlot(HtmlBundleSlot::AppCopy);

    server.release();
    ASSERT_TRUE(waitFor([&] { return updater->networkQueue() == nullptr; }));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File2);
    EXPECT_EQ(documentsFile("httpFile2/slow.css"), "slow");
}

// The server drops big.js partway through. The failure log reports one file, the old File1 page is
// still active, and no partial file is left in File2.
TEST_F(BundleUpdate, FileCutOffHalfWayLeavesTheActiveBundleAsItWas) {
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File1);
    putDocumentsFile("httpFile1/index.html", "old page");
    publish("2", {{"a.css", "a"}, {"big.js", std::string(64 * 1024, 'x')}});
    server.cutOff("big.js");
    checkAndWait();
    EXPECT_TRUE(log.contains("1个html文件下载失败？？？？？？？？？？？？？"));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(storedVersion(), "1.0");
    EXPECT_EQ(documentsFile("httpFile1/index.html"), "old page");
    EXPECT_EQ(documentsFile("httpFile2/big.js"), "<missing>");
}

class FileAnsweredWithAnError : public BundleUpdate, public ::testing::WithParamInterface<int> {};

// Runs for each error status. A log line naming the status and the file must be directly followed
// by the one-file failure line, and nothing may be switched or stored.
TEST_P(FileAnsweredWithAnError, FailsTheBatchWithoutWritingThePageAndTheNextCheckRetries) {
    const int status = GetParam();
    setCurrentHtmlBundleSlot(HtmlBundleSlot::File1);
    putDocumentsFile("httpFile1/index.html", "old page");
    publish("2", {{"a.css", "a"}, {"broken.css", "broken"}});
    server.failWith("broken.css", status);

    checkAndWait();

    const std::vector<std::string> lines = log.lines();
    const auto statusLine = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("HTTP " + std::to_string(status)) != std::string::npos &&
               line.find("broken.css") != std::string::npos;
    });
    ASSERT_NE(statusLine, lines.end());
    // Makes sure a next line exists before it is dereferenced on the following line.
    ASSERT_NE(statusLine + 1, lines.end());
    EXPECT_EQ(*(statusLine + 1), "1个html文件下载失败？？？？？？？？？？？？？");
    EXPECT_FALSE(log.contains("---------所有更新文件下载成功--------"));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(storedVersion(), "1.0");
    EXPECT_EQ(documentsFile("httpFile1/index.html"), "old page");
    EXPECT_EQ(documentsFile("httpFile2/broken.css"), "<missing>");

    // Once the file is mended, a second check retries the whole version. That makes two requests
    // of broken.css in total, and File2 then becomes active.
    server.put("broken.css", "mended");
    checkAndWait();
    EXPECT_EQ(server.timesRequested("broken.css"), 2);
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File2);
    EXPECT_EQ(storedVersion(), "2");
    EXPECT_EQ(documentsFile("httpFile2/broken.css"), "mended");
}

INSTANTIATE_TEST_SUITE_P(Statuses, FileAnsweredWithAnError, ::testing::Values(404, 500));

// Listing index.html in the manifest makes the updater fetch it both as the home page and as a
// listed file, so it is counted and requested twice.
TEST_F(BundleUpdate, IndexListedInTheManifestIsFetchedTwiceAndCountedTwice) {
    publish("2", {{"index.html", "listed"}});
    const auto updater = startCheck();
    ASSERT_TRUE(waitFor([&] { return updater->allFileCount() > 0 && updater->networkQueue() == nullptr; }));
    EXPECT_EQ(updater->allFileCount(), 2);
    EXPECT_EQ(server.timesRequested("index.html"), 2);
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
}

class UnsafeName : public BundleUpdate, public ::testing::WithParamInterface<const char*> {};

// A single unsafe entry refuses the whole update before anything else is requested. Only the
// manifest is fetched, the offending name is logged, and the keep.txt file in File1 shows no
// folder was emptied.
TEST_P(UnsafeName, RefusesTheWholeUpdateBeforeEmptyingAnything) {
    putDocumentsFile("httpFile1/keep.txt", "kept");
    publish("2", {{"style.css", "body{}"}, {GetParam(), "evil"}});
    checkAndWait();
    EXPECT_EQ(server.requested(), std::vector<std::string>{"cache.manifest"});
    EXPECT_TRUE(log.contains(GetParam()));
    EXPECT_EQ(documentsFile("httpFile1/keep.txt"), "kept");
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::AppCopy);
    EXPECT_EQ(storedVersion(), "1.0");
}

// Names that climb out with "..", end in a parent step ("a/.."), end in a slash ("img/"), or hold
// nothing but slashes ("///").
INSTANTIATE_TEST_SUITE_P(Names, UnsafeName,
                         ::testing::Values("../evil.html", "/../evil.html", "img/../../evil.html", "a/..", "img/", "///"));

// Leading and doubled slashes are dropped rather than refused. The absolute outside path lands
// inside httpFile1, and "img//a.png" becomes img/a.png.
TEST_F(BundleUpdate, SlashesAtTheStartOrDoubledAddNoFolderAndStayInTheSlot) {
    // An absolute path below the test data root. Because it starts with '/', "httpFile1" + outside
    // forms the expected path inside the slot.
    const std::string outside = dataRoot.file("outside.html");
    publish("2", {{outside, "first"}, {"img//a.png", "second"}});
    checkAndWait();
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_FALSE(platform::fileExists(outside));
    EXPECT_EQ(documentsFile("httpFile1" + outside), "first");
    EXPECT_EQ(documentsFile("httpFile1/img/a.png"), "second");
}

// Resetting the updater while slow.css is held cancels the batch. runUntilIdle drains posted work,
// so any late completion would already have switched the slot if it were going to.
TEST_F(BundleUpdate, DroppedUpdaterCancelsItsBatchAndSwitchesNothing) {
    publish("2", {{"a.css", "a"}, {"slow.css", "slow"}});
    server.hold("slow.css");
    auto updater = startCheck();
    ASSERT_TRUE(waitFor([&] { return server.isHolding() && updater->downloadFileCount() == 2; }));

    updater.reset();
    server.release();
    ASSERT_TRUE(waitFor([&] { return !server.isHolding(); }));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::AppCopy);
    EXPECT_EQ(storedVersion(), "1.0");
    EXPECT_EQ(documentsFile("httpFile1/slow.css"), "<missing>");
}

// A check started while another batch runs logs "already downloading" and requests nothing again,
// so a.css is fetched only once.
TEST_F(BundleUpdate, SecondUpdaterLeavesTheRunningBatchBe) {
    publish("2", {{"a.css", "a"}, {"slow.css", "slow"}});
    server.hold("slow.css");
    const auto first = startCheck();
    ASSERT_TRUE(waitFor([&] { return server.isHolding() && first->downloadFileCount() == 2; }));

    const auto second = startCheck();
    ASSERT_TRUE(waitFor([&] { return log.contains("already downloading"); }));
    EXPECT_EQ(documentsFile("httpFile1/a.css"), "a");

    server.release();
    ASSERT_TRUE(waitFor([&] { return first->networkQueue() == nullptr; }));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::File1);
    EXPECT_EQ(server.timesRequested("a.css"), 1);
}

TEST_F(BundleUpdate, ManifestPastItsSizeLimitIsAFailedFetch) {
    std::string manifest = "CACHE MANIFEST\n#v2\nCACHE:\n";
    // The loop stops only once the manifest is strictly larger than kManifestMaxBytes. The fetch
    // then fails, with "error:" logged and no file requested.
    while (manifest.size() <= UpdateMainHtml::kManifestMaxBytes) {
        manifest += "abc\n";
    }
    server.put("cache.manifest", manifest);
    const auto updater = startCheck();
    ASSERT_TRUE(waitFor([&] { return log.contains("error:"); }));
    EXPECT_EQ(server.requested(), std::vector<std::string>{"cache.manifest"});
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::AppCopy);
    EXPECT_EQ(storedVersion(), "1.0");
}

TEST_F(BundleUpdate, ManifestThatCannotBeFetchedLogsTheErrorAndStoresNothing) {
    const appsupport::ResourcesFor unreachable("http://127.0.0.1:9");
    useResources(unreachable.path());
    const auto updater = startCheck();
    ASSERT_TRUE(waitFor([&] { return log.contains("error:"); }));
    EXPECT_EQ(currentHtmlBundleSlot(), HtmlBundleSlot::AppCopy);
    EXPECT_EQ(storedVersion(), "1.0");
    // A failed manifest fetch leaves httpVersion() empty, which is why this test waits on the log
    // rather than calling checkAndWait.
    EXPECT_EQ(updater->httpVersion(), "");
}

}  // namespace
}  // namespace velorin

// The home screen's three costs, each beside a yardstick:
// - the app's start, headless, to the first frame that draws the home page (stages: launch, page
//   loaded, frame drawn), beside a bare web view loading and drawing the same page;
// - a bundle update of 50 files of 20 KiB from a loopback server, beside fetching the same files
//   with one plain libcurl easy handle in a loop;
// - the log upload of 500 finished minutes, beside posting the same files with one plain libcurl
//   easy handle in a loop; also the most requests the server saw at once and the growth of the
//   process's resident memory over the second half of the rounds.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CurlBenchmarkMain.h"
#include "app/AppDelegate.h"
#include "diagnostics/LogWithJson.h"
#include "diagnostics/SendLogFile.h"
#include "home/HtmlBundleSlot.h"
#include "home/UpdateMainHtml.h"
#include "home/WebViewController.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Bundle.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWebView.h"
#include "platform/ui/UIWindow.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebViewPage.h"
#include "support/LoopbackServer.h"
#include "support/ResourceCopy.h"
#include "support/TempDir.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
// The scale factor given to every render call, on both sides alike.
constexpr double kScale = 2;
constexpr int kBundleFiles = 50;
constexpr std::size_t kBundleFileBytes = 20 * 1024;
constexpr int kLogMinutes = 500;
// Port 9 on the loopback address; every server the start benchmark must not reach is pointed here.
constexpr const char* kNowhere = "http://127.0.0.1:9/unused";

double millisecondsBetween(SteadyTime from, SteadyTime to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The second field of /proc/self/statm is the resident set in pages. For example, 25,000 pages of
// 4096 bytes give 100,000 KiB. If the file cannot be read, the result is 0.
double residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

// A curl write callback that drops every byte. Returning size × count tells curl that all of it
// was handled.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file) {
    // Returns the bytes written. A short fwrite returns less than curl passed, and curl then ends
    // the transfer with a write error.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// A data root, resources pointed at `addresses`, fresh user defaults and a manual clock, for one
// benchmark.
class AppData {
public:
    // Copies the resources with the given server addresses, then points the data root and bundle
    // at the copies. It also starts fresh user defaults, installs this object's clock and resets
    // the main loop.
    explicit AppData(const std::map<std::string, std::string>& addresses) {
        testsupport::copyResourcesWithAddresses(VELORIN_SOURCE_RESOURCES, resources_.path(), addresses);
        platform::AppFolders::setDataRoot(data_.path());
        platform::Bundle::main().setResourcePath(resources_.path());
        platform::UserDefaults::resetStandardForTesting();
        platform::installClock(clock);
        platform::RunLoop::main().reset();
    }
    ~AppData() {
        // Waits for the global queue to go idle first, so no queued work runs after the defaults,
        // clock and folders below are reset.
        platform::DispatchQueue::global().waitUntilIdle();
        platform::RunLoop::main().reset();
        platform::UserDefaults::resetStandardForTesting();
        platform::installClock(nullptr);
        // Points the bundle back at the source resources instead of the temporary copy, which goes
        // away with this object.
        platform::Bundle::main().setResourcePath(VELORIN_SOURCE_RESOURCES);
        platform::AppFolders::setDataRoot("");
    }

    const std::string& resources() const { return resources_.path(); }
    // Public so a benchmark can read the same clock the app uses; writeFinishedMinutes names its
    // files from it.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();

private:
    testsupport::TempDir data_;
    testsupport::TempDir resources_;
};

void homeStartToFirstFrame(benchmark::State& state) {
    // The litehtml engine stays installed for this whole benchmark; an empty factory removes it at
    // the end.
    platform::installLitehtmlWebViewEngine();
    // The bare window later takes these bounds from the main screen.
    platform::UIScreen::mainScreen().setBounds(platform::Rect(0, 0, 375, 667));
    double launchMilliseconds = 0;
    double pageMilliseconds = 0;
    double frameMilliseconds = 0;
    double bareMilliseconds = 0;
    for (auto _ : state) {
        // Each round builds fresh data, so every launch starts from new folders and defaults, with
        // its three servers pointed at port 9.
        AppData data({{"httpUpdateURL", kNowhere}, {"applyNewUser", kNowhere}, {"loginSystem", kNowhere}});
        platform::Renderer renderer;
        const SteadyTime start = std::chrono::steady_clock::now();
        const auto delegate = std::make_shared<velorin::AppDelegate>();
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        // Launching with no options; the time taken by this synchronous call is the launch stage.
        delegate->didFinishLaunchingWithOptions(platform::UIApplication::sharedApplication(), {});
        const SteadyTime launched = std::chrono::steady_clock::now();
        const auto home = delegate->webViewController();
        // Runs the main loop until the home web view has completed exactly one load. That marks
        // the end of the page-loaded stage.
        platform::RunLoop::main().runUntil([&] { return home->webLoadCount() == 1; });
        const SteadyTime loaded = std::chrono::steady_clock::now();
        // Drawing the window at kScale is the frame-drawn stage; the three stages add up to the
        // app's start.
        renderer.render(*delegate->window(), kScale);
        const SteadyTime drawn = std::chrono::steady_clock::now();
        launchMilliseconds += millisecondsBetween(start, launched);
        pageMilliseconds += millisecondsBetween(launched, loaded);
        frameMilliseconds += millisecondsBetween(loaded, drawn);
        // With manual time, each iteration's time runs from start to drawn only. The bare
        // yardstick that follows is not counted in it.
        state.SetIterationTime(millisecondsBetween(start, drawn) / 1000);

        // The yardstick: the same page in a bare web view of a bare window.
        const std::string index = data.resources() + "/html/index.html";
        // The page is read before bareStart, so reading the file is not timed.
        const auto bytes = platform::readFile(index);
        const SteadyTime bareStart = std::chrono::steady_clock::now();
        const auto window = std::make_shared<platform::UIWindow>(platform::UIScreen::mainScreen().bounds());
        const auto webView = std::make_shared<platform::UIWebView>(window->bounds());
        window->addSubview(webView);
        window->makeKeyAndVisible();
        // The index file's address is the base, so relative links in the page resolve against its
        // html folder.
        webView->loadHTMLString(std::string(bytes->begin(), bytes->end()), platform::fileAddressOfPath(index));
        platform::RunLoop::main().runUntil([&] { return !webView->isLoading(); });
        platform::Renderer bareRenderer;
        bareRenderer.render(*window, kScale);
        bareMilliseconds += millisecondsBetween(bareStart, std::chrono::steady_clock::now());

        // Detaching the root and clearing the delegate, so the next round's new delegate starts
        // without the old screens.
        delegate->window()->setRootViewController(nullptr);
        platform::UIApplication::sharedApplication().setDelegate(nullptr);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["launch_ms"] = launchMilliseconds / iterations;
    state.counters["pageLoaded_ms"] = pageMilliseconds / iterations;
    state.counters["frameDrawn_ms"] = frameMilliseconds / iterations;
    state.counters["appStart_ms"] = (launchMilliseconds + pageMilliseconds + frameMilliseconds) / iterations;
    state.counters["barePage_ms"] = bareMilliseconds / iterations;
    // For example, an app start of 150 ms against a 50 ms bare page gives 3.
    state.counters["ratio"] = (launchMilliseconds + pageMilliseconds + frameMilliseconds) / bareMilliseconds;
    platform::UIWebView::installEngineFactory({});
}
BENCHMARK(homeStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The content server: a manifest of `kBundleFiles` files of 20 KiB, the version rising with each
// request for it so that every check downloads the whole bundle.
class BundleServer {
public:
    BundleServer() {
        // The captured name decides the answer. The manifest raises the version each time it is
        // asked for; since version_ starts at 1, the first manifest says v2. Every other name,
        // index.html included, gets 20 KiB of 'x'.
        server_.server().Get(R"(/content/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            if (name == "cache.manifest") {
                std::string manifest = "CACHE MANIFEST\n#v" + std::to_string(++version_) + "\nCACHE:\n";
                for (int index = 0; index < kBundleFiles; ++index) {
                    manifest += "files/f" + std::to_string(index) + ".css\n";
                }
                response.set_content(manifest, "text/cache-manifest");
                return;
            }
            response.set_content(std::string(kBundleFileBytes, 'x'), "text/css");
        });
        server_.start();
    }
    std::string base() const { return server_.url("/content"); }

private:
    // Atomic because the handler runs on the server's threads.
    std::atomic<int> version_ = 1;
    testsupport::LoopbackServer server_;
};

void bundleUpdateBesidePlainCurl(benchmark::State& state) {
    BundleServer server;
    AppData data({{"httpUpdateURL", server.base()}});
    testsupport::TempDir plainFolder;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeToFile);
    double updateMilliseconds = 0;
    double plainMilliseconds = 0;
    for (auto _ : state) {
        // The stored version is set back before each round, so every check starts from the same
        // state.
        platform::UserDefaults::standard().setString("httpVersion", "1");
        // The update counts as complete when the active slot changes from this one, waited for up
        // to 60 s.
        const velorin::HtmlBundleSlot before = velorin::currentHtmlBundleSlot();
        const SteadyTime start = std::chrono::steady_clock::now();
        const auto updater = std::make_shared<velorin::UpdateMainHtml>();
        updater->checkHtmlFileVersion();
        const bool switched = platform::RunLoop::main().runUntil(
            [&] { return velorin::currentHtmlBundleSlot() != before; }, 60);
        updateMilliseconds += millisecondsBetween(start, std::chrono::steady_clock::now());
        // On failure the benchmark is skipped and the loop left; the time up to that point has
        // already been added.
        if (!switched) {
            state.SkipWithError("the update did not complete");
            break;
        }

        // The yardstick: the manifest, the home page and every file, one after another.
        const SteadyTime plainStart = std::chrono::steady_clock::now();
        // The manifest, index.html and 50 files make 52 downloads per round.
        std::vector<std::string> names{"cache.manifest", "index.html"};
        for (int index = 0; index < kBundleFiles; ++index) {
            names.push_back("files/f" + std::to_string(index) + ".css");
        }
        for (const std::string& name : names) {
            // Each file is named by its index in names: "0" for the manifest, "2" for f0.css. The
            // same files are overwritten every round.
            std::FILE* file = std::fopen(plainFolder.file(std::to_string(&name - names.data())).c_str(), "wb");
            const std::string url = server.base() + "/" + name;
            curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
            // A failed download marks the benchmark skipped, but the remaining downloads still
            // run.
            if (curl_easy_perform(handle) != CURLE_OK) {
                state.SkipWithError("a plain download failed");
            }
            std::fclose(file);
        }
        plainMilliseconds += millisecondsBetween(plainStart, std::chrono::steady_clock::now());
        // This round's iteration time covers both the update and the plain downloads.
        state.SetIterationTime(millisecondsBetween(start, std::chrono::steady_clock::now()) / 1000);
    }
    curl_easy_cleanup(handle);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateMilliseconds / iterations;
    state.counters["plainCurl_ms"] = plainMilliseconds / iterations;
    state.counters["ratio"] = updateMilliseconds / plainMilliseconds;
}
BENCHMARK(bundleUpdateBesidePlainCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The log server: answers each file with its name and counts the requests it is serving at once.
class LogServer {
public:
    LogServer() {
        server_.server().Post("/log/upload", [this](const httplib::Request& request, httplib::Response& response) {
            // Tracks how many requests are in flight at once. The compare-exchange loop raises
            // mostAtOnce_ to now only while now is larger; on failure, seen is reloaded with the
            // stored value.
            const int now = ++inFlight_;
            int seen = mostAtOnce_.load();
            while (now > seen && !mostAtOnce_.compare_exchange_weak(seen, now)) {
            }
            const auto part = request.files.find("log");
            // The answer is the filename of the part named "log", or empty if there is no such
            // part.
            response.set_content(part != request.files.end() ? part->second.filename : "", "text/plain");
            --inFlight_;
        });
        server_.start();
    }
    std::string address() const { return server_.url("/log/upload"); }
    int mostAtOnce() const { return mostAtOnce_; }

private:
    std::atomic<int> inFlight_ = 0;
    std::atomic<int> mostAtOnce_ = 0;
    testsupport::LoopbackServer server_;
};

// An uploader that counts the answers it has handled, so that waiting for the last one costs nothing.
class CountingUploader : public velorin::SendLogFile {
public:
    void requestFinished(platform::HttpRequest& request) override {
        // The base class handles the answer before the count goes up.
        velorin::SendLogFile::requestFinished(request);
        ++answered;
    }
    int answered = 0;
};

// Writes 500 files named for the minutes 1 to 500 before the clock's now, so none of them is the
// current minute. Each file holds one line of a fixed timestamp, "Action:", 40 'l' characters and
// CRLF.
std::vector<std::string> writeFinishedMinutes(const platform::ManualClock& clock) {
    platform::createDirectories(velorin::LogWithJson::logFolder());
    std::vector<std::string> names;
    const std::string lines(40, 'l');
    for (int minute = 1; minute <= kLogMinutes; ++minute) {
        names.push_back(platform::formatLocalTime("yyyyMMddHHmm", clock.now() - 60.0 * minute) + ".log");
        platform::writeFileAtomically(velorin::LogWithJson::logFolder() + "/" + names.back(),
                                      "2016-03-10 14:05:09 Action:" + lines + "\r\n");
    }
    return names;
}

void logUploadBesidePlainCurl(benchmark::State& state) {
    LogServer server;
    AppData data({{"logSendURL", server.address()}});
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(handle, CURLOPT_URL, server.address().c_str());
    double uploadMilliseconds = 0;
    double plainMilliseconds = 0;
    // Resident memory after each round; the allocator settles in the first few.
    std::vector<double> residentAfterRound;
    for (auto _ : state) {
        const std::vector<std::string> names = writeFinishedMinutes(*data.clock);
        const SteadyTime start = std::chrono::steady_clock::now();
        const auto uploader = std::make_shared<CountingUploader>();
        uploader->sendLogFileStart();
        // Waits up to 30 s for all 500 answers.
        platform::RunLoop::main().runUntil([&] { return uploader->answered == kLogMinutes; }, 30);
        const SteadyTime sent = std::chrono::steady_clock::now();
        uploadMilliseconds += millisecondsBetween(start, sent);
        state.SetIterationTime(millisecondsBetween(start, sent) / 1000);
        // If the folder cannot be listed, value_or gives back the non-empty list of names, so that
        // case also counts as not everything sent.
        if (!platform::listDirectory(velorin::LogWithJson::logFolder()).value_or(names).empty()) {
            state.SkipWithError("not every log file was sent and deleted");
            break;
        }
        // Resident memory is sampled after each upload, before the yardstick side runs.
        residentAfterRound.push_back(residentKilobytes());

        // The yardstick: the same files posted one after another.
        const std::vector<std::string> again = writeFinishedMinutes(*data.clock);
        const SteadyTime plainStart = std::chrono::steady_clock::now();
        for (const std::string& name : again) {
            // A new form for each file, with the file's contents in a part named "log". The form
            // is freed after each post, and the file is removed afterwards, as the uploader does.
            curl_mime* form = curl_mime_init(handle);
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, "log");
            curl_mime_filedata(part, (velorin::LogWithJson::logFolder() + "/" + name).c_str());
            curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
            if (curl_easy_perform(handle) != CURLE_OK) {
                state.SkipWithError("a plain upload failed");
            }
            curl_mime_free(form);
            platform::removeItem(velorin::LogWithJson::logFolder() + "/" + name);
        }
        plainMilliseconds += millisecondsBetween(plainStart, std::chrono::steady_clock::now());
    }
    curl_easy_cleanup(handle);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["upload500_ms"] = uploadMilliseconds / iterations;
    state.counters["plainCurl500_ms"] = plainMilliseconds / iterations;
    state.counters["ratio"] = uploadMilliseconds / plainMilliseconds;
    // The most requests seen at once over the whole run, counting both sides.
    state.counters["mostRequestsAtOnce"] = server.mostAtOnce();
    if (!residentAfterRound.empty()) {
        // Growth from the middle sample to the last. With 12 rounds, that is sample 6 subtracted
        // from sample 11.
        state.counters["residentGrowthSecondHalf_KiB"] =
            residentAfterRound.back() - residentAfterRound[residentAfterRound.size() / 2];
    }
}
BENCHMARK(logUploadBesidePlainCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

}  // namespace

// Sets libcurl up once around every benchmark in this program.
int main(int argc, char** argv) { return runBenchmarksWithCurl(argc, argv); }

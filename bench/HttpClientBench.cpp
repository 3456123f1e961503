// The platform HTTP client beside plain libcurl doing the same work against the same loopback
// server: 1000 sequential small GETs (plain: one easy handle reused) and a batch of 200 downloads to
// files (plain: one multi handle, keeping as many transfers running at once as the platform's
// engine). Each batch goes to an empty folder made, and removed with its files, outside the timing.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CurlBenchmarkMain.h"
#include "SideBySide.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RequestQueue.h"
#include "platform/runtime/RunLoop.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

// Each timed pass of either side performs all of these GETs, so a reported time is for the whole
// loop, not for one request.
constexpr int sequentialRequests = 1000;
constexpr std::size_t batchFiles = 200;
// The platform engine runs as many at once per server.
constexpr std::size_t transfersAtOnce = 6;
// A batch therefore writes 200 × 16384 = 3,276,800 bytes to disk on each side.
constexpr std::size_t fileSize = 16 * 1024;

// Started on the first call only, since a function-local static is initialised once. The pointer
// is never deleted, so the server keeps running for the rest of the process.
testsupport::LoopbackServer& server() {
    static testsupport::LoopbackServer* running = [] {
        auto* started = new testsupport::LoopbackServer;
        // A fixed 15-byte JSON body, small enough that the sequential benchmark measures
        // per-request overhead.
        started->server().Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"status\":\"ok\"}", "application/json");
        });
        // The body is fileSize copies of one letter picked by the index modulo 26: /files/27 gives
        // 27 % 26 = 1, so every byte is 'b'.
        started->server().Get(R"(/files/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(fileSize, static_cast<char>('a' + std::stoi(request.matches[1]) % 26)),
                                 "application/octet-stream");
        });
        started->start();
        return started;
    }();
    return *running;
}

// libcurl write callback: returning the full size * count tells libcurl that every byte was taken,
// and a smaller return would end the transfer with a write error.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// Plain libcurl's side: one easy handle reused for every request.
class PlainCurlGets {
public:
    // The options are set once, and libcurl keeps the connection of a reused easy handle, so later
    // requests can skip connecting. NOSIGNAL stops libcurl from using signals for its timeouts.
    explicit PlainCurlGets(const std::string& url) : handle_(curl_easy_init()) {
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
    }
    ~PlainCurlGets() { curl_easy_cleanup(handle_); }
    PlainCurlGets(const PlainCurlGets&) = delete;
    PlainCurlGets& operator=(const PlainCurlGets&) = delete;

    bool get() {
        // Cleared so that each response replaces the last rather than being appended to it.
        body_.clear();
        return curl_easy_perform(handle_) == CURLE_OK;
    }

private:
    CURL* handle_;
    std::string body_;
};

// Blocks by running the main run loop until one of the two callbacks fires. The failure callback
// sets both flags, so that the wait ends and the result is false.
bool platformGet(const std::string& url) {
    auto request = platform::HttpRequest::requestWithURL(url);
    bool done = false;
    bool failed = false;
    request->setCompletionBlock([&](platform::HttpRequest&) { done = true; });
    request->setFailedBlock([&](platform::HttpRequest&) { done = failed = true; });
    request->startAsynchronous();
    platform::RunLoop::main().runUntil([&] { return done; });
    benchmark::DoNotOptimize(request->responseData().size());
    return done && !failed;
}

void sequentialGetsBesidePlainCurl(benchmark::State& state) {
    const std::string url = server().url("/small");
    PlainCurlGets plain(url);
    // The easy handle was made before this call, so its setup is not part of either timed side.
    besideEachOther(
        state, "platform", "plainCurlEasy",
        [&] {
            for (int index = 0; index < sequentialRequests; ++index) {
                if (!platformGet(url)) {
                    // SkipWithError only marks the run; the loop goes on and sends the remaining
                    // requests.
                    state.SkipWithError("request failed");
                }
            }
        },
        [&] {
            for (int index = 0; index < sequentialRequests; ++index) {
                if (!plain.get()) {
                    state.SkipWithError("request failed");
                }
            }
        });
}

// A failed request only sets `failed` and does not end the wait, which ends when the queue reports
// that it has finished or after the bound of 60. The result is true only if the queue finished and
// no request failed.
bool platformBatch(const testsupport::TempDir& folder) {
    auto queue = platform::RequestQueue::queue();
    bool done = false;
    bool failed = false;
    queue->setRequestDidFail([&](platform::HttpRequest&) { failed = true; });
    queue->setQueueDidFinish([&] { done = true; });
    for (std::size_t index = 0; index < batchFiles; ++index) {
        auto request = platform::HttpRequest::requestWithURL(server().url("/files/" + std::to_string(index)));
        // The files are named by index, the same names the plain side uses, so each batch needs a
        // fresh folder.
        request->setDownloadDestinationPath(folder.file(std::to_string(index)));
        queue->addOperation(std::move(request));
    }
    queue->go();
    platform::RunLoop::main().runUntil([&] { return done; }, 60);
    return done && !failed;
}

// Keeps transfersAtOnce transfers running: it starts six, and each finished transfer is replaced
// by the next one until batchFiles have been added. `files` holds every opened file, so its size
// is the next index, and the files are closed only after the last transfer ends.
bool plainCurlBatch(CURLM* multi, const testsupport::TempDir& folder) {
    std::vector<std::FILE*> files;
    bool failed = false;
    const auto addNext = [&] {
        const int index = static_cast<int>(files.size());
        const std::string url = server().url("/files/" + std::to_string(index));
        std::FILE* file = std::fopen(folder.file(std::to_string(index)).c_str(), "wb");
        files.push_back(file);
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        // With no write function set, libcurl's default writes the body to the FILE* given here.
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
        curl_multi_add_handle(multi, handle);
    };
    while (files.size() < transfersAtOnce) {
        addNext();
    }
    // Starts at 1 so that the loop runs at least once.
    int running = 1;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            failed = failed || message->data.result != CURLE_OK;
            // An easy handle must leave the multi handle before it is cleaned up.
            curl_multi_remove_handle(multi, message->easy_handle);
            curl_easy_cleanup(message->easy_handle);
            if (files.size() < batchFiles) {
                addNext();
                // The handle just added is not counted until the next curl_multi_perform, so
                // `running` is forced up to keep the loop going.
                running = 1;
            }
        }
        if (running > 0) {
            // Waits up to 1000 ms for socket activity instead of spinning.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    for (std::FILE* file : files) {
        std::fclose(file);
    }
    return !failed;
}

void batchDownloadBesidePlainCurl(benchmark::State& state) {
    CURLM* multi = curl_multi_init();
    // Held in an optional so that emplace() destroys the old folder, together with its files,
    // before it makes a new empty one.
    std::optional<testsupport::TempDir> folder(std::in_place);
    besideEachOther(
        state, "platform", "plainCurlMulti",
        [&] {
            if (!platformBatch(*folder)) {
                state.SkipWithError("download failed");
            }
        },
        [&] {
            if (!plainCurlBatch(multi, *folder)) {
                state.SkipWithError("download failed");
            }
        },
        [&] { folder.emplace(); });
    curl_multi_cleanup(multi);
}

}  // namespace

// UseRealTime, because both sides mostly wait on sockets rather than use the CPU. Each benchmark
// runs for at least 5 seconds.
BENCHMARK(sequentialGetsBesidePlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(batchDownloadBesidePlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

int main(int argc, char** argv) { return runBenchmarksWithCurl(argc, argv); }

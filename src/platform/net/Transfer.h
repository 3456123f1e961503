#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/DownloadFile.h"
#include "platform/net/EasyHandles.h"
#include "platform/net/TransferSetup.h"

namespace platform {

// One request's curl handle and what it has received so far. Lives on the main thread only.
class Transfer {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // The handles are where the transfer takes its curl handle from and gives it back to; a handle
    // uses the process's cookie store when the setup asks for cookies.
    Transfer(TransferSetup setup, EasyHandles& handles);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // What every transfer's handle shares: the callbacks, protocols and redirects, and the cookie
    // store's share, or null for a handle without cookies.
    static void setSharedOptions(CURL* handle, CURLSH* cookies);

    // Checks the address and takes the body already built. An error here ends the request before
    // anything goes on the wire.
    std::optional<HttpError> prepare(std::optional<Bytes> body);
    // The transfer has its turn on the wire: makes the download file and sets up the handle, and
    // the attempt's ceiling counts from here. A transfer waiting for its turn holds neither.
    std::optional<HttpError> start();
    CURL* handle() const { return handle_; }
    // "scheme://host:port" of the URL, once prepared.
    const std::string& server() const { return server_; }

    // When the attempt times out: once a connection is ready, when no byte has moved for the
    // time-out; at any time, when the attempt has run for its ceiling. Before a connection is
    // ready, curl's connect time-out applies too.
    std::optional<SteadyTime> deadline() const;

    // After a time-out: starts over on a fresh handle when a retry is left. The caller swaps the
    // handle in its multi handle.
    bool canRetry() const { return retryCount_ < setup_.retriesOnTimeOut; }
    int retryCount() const { return retryCount_; }
    std::optional<HttpError> restart();

    // Collects the answer. Call it before the handle leaves its multi handle.
    TransferOutcome finish(CURLcode result);
    // After finish: the download's file, still to be finished or discarded on the disk queue.
    std::unique_ptr<DownloadFile> takeDownloadFile() { return std::move(downloadFile_); }

private:
    std::optional<HttpError> setUpHandle();
    void openDownloadFile();
    // The disk has caught up with a download that had to pause.
    void resumeDownload();
    void setMethodAndBody();
    void setHeaders();
    void readHeaderLine(std::string_view line);
    HttpError errorFor(CURLcode result) const;
    void noteActivity() { lastActivity_ = std::chrono::steady_clock::now(); }
    // Counts answer bytes against their limit; false once it is passed.
    bool withinLimit(std::uint64_t& counted, std::uint64_t length, std::uint64_t limit);

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
    static int onConnectionReady(void* self, char*, char*, int, int);
    static int onSocketOpened(void*, curl_socket_t socket, curlsocktype purpose);

    TransferSetup setup_;
    EasyHandles& handles_;
    std::string server_;
    CURL* handle_ = nullptr;
    // The request's own headers; none when it adds none.
    curl_slist* headerList_ = nullptr;
    std::optional<Bytes> body_;
    std::unique_ptr<DownloadFile> downloadFile_;
    bool downloadWriteFailed_ = false;
    // The attempt paused to let the disk catch up, or came to the end of its answer.
    bool paused_ = false;
    bool endedNormally_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};

    int retryCount_ = 0;
    std::optional<SteadyTime> lastActivity_;
    SteadyTime attemptStart_{};
    std::uint64_t bodyBytes_ = 0;
    std::uint64_t headerBytes_ = 0;
    bool tooLarge_ = false;
    curl_off_t uploadedSoFar_ = 0;
    curl_off_t downloadedSoFar_ = 0;

    int statusCode_ = 0;
    std::string statusLine_;
    HttpHeaders headers_;
    Bytes received_;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/net/FinishedDownload.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"
#include "platform/values/Value.h"

namespace platform {

// The most header bytes an answer may bring, redirects included.
inline constexpr std::uint64_t kMaxHeaderBytes = 1u << 20;
// The most body bytes of an answer held in memory, and of one written to a download file.
inline constexpr std::uint64_t kDefaultMaxResponseBytes = 32u << 20;
inline constexpr std::uint64_t kDefaultMaxDownloadBytes = 512u << 20;

// What the network engine needs to run one request: a copy taken when the request starts, so the
// engine never touches the request itself.
struct TransferSetup {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    // Produces the body when the transfer starts. Empty when the request has no body.
    std::function<std::variant<Bytes, HttpError>()> body;
    // The body reads files: it is then produced on the global queue, so reading files to upload
    // never blocks the main thread.
    bool bodyReadsFiles = false;
    double timeOutSeconds = 10.0;
    int retriesOnTimeOut = 0;
    bool persistentConnection = true;
    bool useCookies = true;
    std::string downloadPath;
    // The most body bytes an answer may bring, held in memory or written to the download file.
    std::uint64_t maxBodyBytes = kDefaultMaxResponseBytes;
    // Seconds one attempt may last in all, however busy; zero or less for no limit.
    double attemptCeilingSeconds = 0;
};

struct TransferOutcome {
    int statusCode = 0;
    std::string statusLine;
    HttpHeaders headers;
    Bytes body;
    // When the body went to a file: that file, still to be moved to its destination.
    std::shared_ptr<FinishedDownload> download;
    std::optional<HttpError> error;
    int retryCount = 0;
};

}  // namespace platform

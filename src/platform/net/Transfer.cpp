/*
 * One request's run through a curl easy handle borrowed from EasyHandles. prepare finds the server
 * key and builds the header list. start opens any download file and configures a handle. restart
 * hands the handle back and resets the per-attempt state for a retry, and finish collects the
 * outcome. curl calls the static callbacks with the Transfer as their data pointer. They keep the
 * last-activity time that deadline reads, enforce the body and header limits, and put the body in
 * memory or a DownloadFile, pausing the handle while the file must wait. The destructor gives the
 * handle back, marked by whether the last attempt ended normally.
 */
#include "platform/net/Transfer.h"

#include <algorithm>
#include <cmath>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "platform/net/ServerOf.h"

namespace platform {

namespace {

// Given to curl as its redirect limit; going past it ends with CURLE_TOO_MANY_REDIRECTS, which
// maps to TooManyRedirects.
constexpr long maximumRedirects = 10;

// Waiting for "100 Continue" before sending a body costs a round trip or a second for nothing.
constexpr const char* noExpectation = "Expect:";

// The header list of every request that adds none of its own, made once: curl only reads it.
curl_slist* onlyNoExpectation() {
    // A function-local static: it is built on first use and never freed, and every request without
    // headers of its own gets the same pointer.
    static curl_slist* const list = curl_slist_append(nullptr, noExpectation);
    return list;
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds curl's many results into the few HttpError codes callers see; any result not listed
// becomes Internal.
int errorCodeFor(CURLcode result) {
    switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
            return HttpError::ConnectionFailure;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::TimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpError::BadAddress;
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpError::TooManyRedirects;
        case CURLE_WRITE_ERROR:
        case CURLE_READ_ERROR:
            return HttpError::FileError;
        default:
            return HttpError::Internal;
    }
}

}  // namespace

Transfer::Transfer(TransferSetup setup, EasyHandles& handles) : setup_(std::move(setup)), handles_(handles) {}

Transfer::~Transfer() {
    // The pool is told whether the last attempt ended normally, as finish recorded it. The header
    // list is freed only here because every attempt points curl at it.
    handles_.giveBack(handle_, setup_.useCookies, endedNormally_);
    curl_slist_free_all(headerList_);
}

// The body is only stored here. setMethodAndBody hands curl a pointer into body_ on each attempt,
// so it must outlive every retry.
std::optional<HttpError> Transfer::prepare(std::optional<Bytes> body) {
    auto server = serverOf(setup_.url);
    if (auto* error = std::get_if<HttpError>(&server)) {
        return *error;
    }
    server_ = std::move(std::get<std::string>(server));
    body_ = std::move(body);
    setHeaders();
    return std::nullopt;
}

std::optional<HttpError> Transfer::start() {
    openDownloadFile();
    return setUpHandle();
}

std::optional<HttpError> Transfer::restart() {
    // Passed false, since a timed-out attempt did not end normally. handle_ is cleared so a failed
    // setUpHandle leaves no stale handle behind.
    handles_.giveBack(handle_, setup_.useCookies, false);
    handle_ = nullptr;
    ++retryCount_;
    // With lastActivity_ reset, the idle limit is off until the new attempt shows activity, and
    // until then only the attempt ceiling bounds it.
    lastActivity_.reset();
    bodyBytes_ = 0;
    headerBytes_ = 0;
    uploadedSoFar_ = 0;
    downloadedSoFar_ = 0;
    statusCode_ = 0;
    statusLine_.clear();
    headers_.clear();
    received_.clear();
    openDownloadFile();
    return setUpHandle();
}

namespace {

std::chrono::steady_clock::duration durationOf(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The earlier of two limits wins. For example, a 30 s time-out with last activity at t=100 gives
// 130, and a 60 s ceiling on an attempt started at t=80 gives 140, so the deadline is 130. A limit
// at zero or below is off, and with both off there is no deadline.
std::optional<Transfer::SteadyTime> Transfer::deadline() const {
    std::optional<SteadyTime> deadline;
    if (lastActivity_ && setup_.timeOutSeconds > 0) {
        deadline = *lastActivity_ + durationOf(setup_.timeOutSeconds);
    }
    if (setup_.attemptCeilingSeconds > 0) {
        const SteadyTime ceiling = attemptStart_ + durationOf(setup_.attemptCeilingSeconds);
        deadline = deadline ? std::min(*deadline, ceiling) : ceiling;
    }
    return deadline;
}

bool Transfer::withinLimit(std::uint64_t& counted, std::uint64_t length, std::uint64_t limit) {
    // Written as a subtraction so a huge length cannot wrap the sum. With limit 100 and 90
    // counted, 15 more fails because 15 > 10. Once counted reaches the limit, min makes the room
    // zero. tooLarge_ lets errorFor tell this refusal from other write errors.
    if (length > limit - std::min(counted, limit)) {
        tooLarge_ = true;
        return false;
    }
    counted += length;
    return true;
}

// Options the same for every transfer. The callbacks find their Transfer through the data pointers
// that setUpHandle sets on each attempt. NOSIGNAL keeps curl from using signals, and redirects are
// kept to http and https like the first request.
void Transfer::setSharedOptions(CURL* handle, CURLSH* cookies) {
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maximumRedirects);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &Transfer::onConnectionReady);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &Transfer::onSocketOpened);
    if (cookies != nullptr) {
        curl_easy_setopt(handle, CURLOPT_SHARE, cookies);
        // An empty file name turns the cookie engine on without reading any file.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    }
}

// A reused handle still holds what the transfer before set: every option a transfer may set is set
// here each time, to its default when this one does not need it.
std::optional<HttpError> Transfer::setUpHandle() {
    // A handle the pool cannot supply is returned to the caller as an Internal error.
    handle_ = handles_.take(setup_.useCookies);
    if (handle_ == nullptr) {
        return HttpError{HttpError::Internal, "Cannot create a transfer"};
    }
    // Emptied so errorFor falls back to curl_easy_strerror when this attempt writes no message of
    // its own.
    errorBuffer_[0] = '\0';
    paused_ = false;
    endedNormally_ = false;
    attemptStart_ = std::chrono::steady_clock::now();
    curl_easy_setopt(handle_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(handle_, CURLOPT_URL, setup_.url.c_str());
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Seconds become milliseconds, rounded, with at least 1: 2.5 s gives 2500, while 0.0004 s
    // would round to 0, which curl reads as its default wait.
    const long connectMilliseconds =
        setup_.timeOutSeconds > 0 ? std::max(1L, std::lround(setup_.timeOutSeconds * 1000)) : 0L;
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, connectMilliseconds);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_PREREQDATA, this);
    // Without persistence the connection is neither taken from curl's pool nor left in it.
    const long freshConnection = setup_.persistentConnection ? 0L : 1L;
    curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, freshConnection);
    curl_easy_setopt(handle_, CURLOPT_FRESH_CONNECT, freshConnection);
    // A custom list already ends with the "Expect:" line, so either way curl does not wait for a
    // 100 reply.
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headerList_ != nullptr ? headerList_ : onlyNoExpectation());
    setMethodAndBody();
    return std::nullopt;
}

void Transfer::setMethodAndBody() {
    const std::string& method = setup_.method;
    // Back to a GET without a body (a body given to curl makes it a POST until told otherwise).
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    const char* customMethod = nullptr;
    // HEAD asks for no body. Any method with a body, or POST without one, posts bytes, and a
    // method other than POST is named through CUSTOMREQUEST while keeping the body.
    if (method == "HEAD") {
        curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
    } else if (body_ || method == "POST") {
        // Not curl's own copy: the bytes live as long as this transfer, through every retry.
        const bool hasBytes = body_ && !body_->empty();
        // An empty string rather than null keeps POSTFIELDS set, so a POST without a body sends
        // zero bytes.
        const char* bytes = hasBytes ? reinterpret_cast<const char*>(body_->data()) : "";
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hasBytes ? body_->size() : 0));
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, bytes);
        if (method != "POST") {
            customMethod = method.c_str();
        }
    } else if (method != "GET") {
        customMethod = method.c_str();
    }
    // Null clears any method a previous transfer left on the reused handle.
    curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, customMethod);
}

void Transfer::setHeaders() {
    if (setup_.headers.empty()) {
        return;
    }
    // For example ("Accept", "text/html") becomes "Accept: text/html", and ("X-Empty", "") becomes
    // "X-Empty;".
    for (const auto& [name, value] : setup_.headers) {
        const std::string cleanValue = withoutLineBreaks(value);
        // "Name;" is curl's way to send a header with an empty value.
        const std::string line = withoutLineBreaks(name) + (cleanValue.empty() ? ";" : ": " + cleanValue);
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    headerList_ = curl_slist_append(headerList_, noExpectation);
}

void Transfer::openDownloadFile() {
    if (setup_.downloadPath.empty()) {
        return;
    }
    downloadWriteFailed_ = false;
    // The old attempt's file, if any, is discarded as the new one is made.
    downloadFile_ = std::make_unique<DownloadFile>(setup_.downloadPath, [this] { resumeDownload(); });
}

void Transfer::resumeDownload() {
    // Noted first, so the time spent waiting for the disk does not count toward the idle time-out.
    noteActivity();
    curl_easy_pause(handle_, CURLPAUSE_CONT);
}

TransferOutcome Transfer::finish(CURLcode result) {
    TransferOutcome outcome;
    long statusCode = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &statusCode);
    outcome.statusCode = static_cast<int>(statusCode);
    outcome.statusLine = std::move(statusLine_);
    outcome.headers = std::move(headers_);
    outcome.body = std::move(received_);
    outcome.retryCount = retryCount_;
    if (result != CURLE_OK) {
        outcome.error = errorFor(result);
    }
    // Any error, or an end while paused, counts as abnormal; the destructor passes this flag on
    // with the handle.
    endedNormally_ = result == CURLE_OK && !paused_;
    return outcome;
}

HttpError Transfer::errorFor(CURLcode result) const {
    // A write error has three sources: onBody refusing the size, the download file failing, or
    // curl itself. The two flags tell them apart.
    if (result == CURLE_WRITE_ERROR && tooLarge_) {
        return HttpError{HttpError::TooLarge, "The answer is larger than the request's limit (" +
                                                  std::to_string(setup_.maxBodyBytes) + " body bytes)"};
    }
    if (result == CURLE_WRITE_ERROR && downloadWriteFailed_) {
        return downloadFile_->failure();
    }
    // The message curl wrote for this attempt is more specific than the generic text for the code.
    std::string description = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result);
    return HttpError{errorCodeFor(result), std::move(description)};
}

void Transfer::readHeaderLine(std::string_view line) {
    line = trimmed(line);
    // rfind from position 0 serves as a starts-with test.
    if (line.rfind("HTTP/", 0) == 0) {
        // Every answer on the way (a redirect, "100 Continue") starts afresh; the last one counts.
        statusLine_ = std::string(line);
        headers_.clear();
        return;
    }
    const auto colon = line.find(':');
    // Lines without a colon, such as the blank line that ends each header block, are skipped, as
    // are lines that start with one.
    if (colon == std::string_view::npos || colon == 0) {
        return;
    }
    const std::string name(trimmed(line.substr(0, colon)));
    const std::string_view value = trimmed(line.substr(colon + 1));
    // Repeated headers are joined, so "Vary: A" and then "Vary: B" give "A, B".
    auto [entry, inserted] = headers_.try_emplace(name, value);
    if (!inserted) {
        entry->second.append(", ").append(value);
    }
}

std::size_t Transfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    transfer.noteActivity();
    // Curl hands the same bytes again once resumed, so they are counted only then.
    if (transfer.downloadFile_ != nullptr && transfer.downloadFile_->mustWait()) {
        transfer.paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // The one check of the answer's size, before a byte of it is kept.
    if (!transfer.withinLimit(transfer.bodyBytes_, length, transfer.setup_.maxBodyBytes)) {
        // Taking fewer bytes than offered makes curl stop with CURLE_WRITE_ERROR, which errorFor
        // turns into TooLarge or the file's own error.
        return 0;
    }
    if (transfer.downloadFile_ != nullptr) {
        if (!transfer.downloadFile_->append(std::span(data, length))) {
            transfer.downloadWriteFailed_ = true;
            return 0;
        }
        return length;
    }
    transfer.received_.insert(transfer.received_.end(), data, data + length);
    return length;
}

std::size_t Transfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    transfer.noteActivity();
    // headerBytes_ is reset only by restart, so the limit covers the headers of every answer on
    // the way, redirects included.
    if (!transfer.withinLimit(transfer.headerBytes_, length, kMaxHeaderBytes)) {
        return 0;
    }
    transfer.readHeaderLine(std::string_view(data, length));
    return length;
}

int Transfer::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(self);
    // Only a change counts as activity, since curl also calls this while nothing moves.
    if (uploaded != transfer.uploadedSoFar_ || downloaded != transfer.downloadedSoFar_) {
        transfer.uploadedSoFar_ = uploaded;
        transfer.downloadedSoFar_ = downloaded;
        transfer.noteActivity();
    }
    return 0;
}

// The kernel would take megabytes of an upload into its send buffer at once, after which the
// transfer looks idle while those bytes are still on their way. Keeping little of it unsent makes
// the upload's progress, and so its time-out, follow the bytes that really leave.
int Transfer::onSocketOpened(void*, curl_socket_t socket, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        // At most 16 KiB waits unsent in the kernel, and only on sockets made for a connection.
        constexpr int unsentBytes = 16 * 1024;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsentBytes, sizeof unsentBytes);
    }
    return CURL_SOCKOPT_OK;
}

int Transfer::onConnectionReady(void* self, char*, char*, int, int) {
    // Until a connection is ready, lastActivity_ may still be empty, so only curl's connect
    // time-out and the attempt ceiling apply; from here the idle clock runs.
    static_cast<Transfer*>(self)->noteActivity();
    return CURL_PREREQFUNC_OK;
}

}  // namespace platform

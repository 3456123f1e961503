#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpError.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/TransferSetup.h"
#include "platform/values/Value.h"

namespace platform {

class HttpRequest;
class RequestQueue;

// Told, on the main run loop, how a request ended. Not owned by the request.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;
    // The server answered, whatever the status code (a 404 or a 500 is an answer too).
    virtual void requestFinished(HttpRequest& request) = 0;
    // No answer: see error().
    virtual void requestFailed(HttpRequest& request) = 0;
};

// One HTTP or HTTPS request, run by the process's network engine on the main run loop. Configure
// it, then call startAsynchronous(); everything here is called on the main thread, and the
// request's one notice (finished or failed) comes on the main run loop: first the delegate, then
// the block.
//
// Time-out: connecting (name look-up, TCP and TLS) may take up to the time-out; once connected, the
// request fails when no byte moves, either way, for the time-out. A slow transfer that keeps moving
// does not time out before the attempt's ceiling, which by default is six times the time-out and
// at least two minutes, so a server that drips bytes forever cannot hold the request. A time-out of
// zero or less means neither limit. On a time-out with retries left, the request starts over on a
// fresh connection with the same body, and only the last attempt is told.
//
// Size: an answer whose body passes the request's limit (kDefaultMaxResponseBytes held in memory,
// kDefaultMaxDownloadBytes written to a download file) fails with HttpError::TooLarge as soon as it
// does, and so does one whose headers pass kMaxHeaderBytes.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Block = std::function<void(HttpRequest&)>;

    static constexpr double kMinimumAttemptCeilingSeconds = 120;
    static constexpr double kAttemptCeilingPerTimeOut = 6;

    static std::shared_ptr<HttpRequest> requestWithURL(std::string url);
    virtual ~HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Settings, read when the request starts.
    void setRequestMethod(std::string method) { requestMethod_ = std::move(method); }
    const std::string& requestMethod() const { return requestMethod_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
    double timeOutSeconds() const { return timeOutSeconds_; }
    // Zero or less: the default, derived from the time-out. Read when the request starts.
    void setAttemptCeilingSeconds(double seconds) { attemptCeilingSeconds_ = seconds; }
    // The ceiling in force: the one set, else the default for the time-out (none without one).
    double attemptCeilingSeconds() const;
    // Zero: the default for where the body goes.
    void setMaxResponseBytes(std::uint64_t bytes) { maxResponseBytes_ = bytes; }
    std::uint64_t maxResponseBytes() const;
    void setNumberOfTimesToRetryOnTimeout(int times) { retriesOnTimeOut_ = times; }
    int numberOfTimesToRetryOnTimeout() const { return retriesOnTimeOut_; }
    // Off: this request neither reuses a connection nor leaves its own open for others.
    void setShouldAttemptPersistentConnection(bool attempt) { persistentConnection_ = attempt; }
    bool shouldAttemptPersistentConnection() const { return persistentConnection_; }
    // On: the request sends and stores cookies in the one cookie store of the process. Off: it does
    // neither.
    void setUseCookiePersistence(bool use) { useCookies_ = use; }
    bool useCookiePersistence() const { return useCookies_; }
    // The body is written, off the main thread, to a temporary file beside the path as it arrives and
    // renamed to the path before the notice comes. An answer whose status is not 2xx still finishes,
    // but its body (an error page) is dropped and the path keeps what it held. A failed or cancelled
    // request leaves nothing behind, even when cancelled after the body arrived. responseData() stays
    // empty.
    void setDownloadDestinationPath(std::string path) { downloadPath_ = std::move(path); }
    const std::string& downloadDestinationPath() const { return downloadPath_; }
    void setShouldContinueWhenAppEntersBackground(bool shouldContinue) { continueInBackground_ = shouldContinue; }
    bool shouldContinueWhenAppEntersBackground() const { return continueInBackground_; }
    // Replaces an earlier header of the same name, whatever its case.
    void addRequestHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return requestHeaders_; }
    // Sent as it is. A GET request with a body is sent as a POST.
    void setPostBody(Bytes body) { postBody_ = std::move(body); }
    const Bytes& postBody() const { return postBody_; }

    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    // Called after the delegate, then released, so a block may hold its own request.
    void setCompletionBlock(Block block) { completionBlock_ = std::move(block); }
    void setFailedBlock(Block block) { failedBlock_ = std::move(block); }

    // Returns at once. Until its notice has run, the request keeps itself alive. A request runs once.
    void startAsynchronous();
    // A request that has not come to an end fails with HttpError::Cancelled (notice on the main run
    // loop, never from within this call).
    void cancel();
    // Forgets the delegate and the blocks and cancels: no notice at all, even when the answer has
    // already arrived and only its notice was still to run.
    void clearDelegatesAndCancel();

    // The answer, once the notice has come.
    int responseStatusCode() const { return statusCode_; }
    // The status line, such as "HTTP/1.1 200 OK".
    const std::string& responseStatusMessage() const { return statusLine_; }
    std::string responseString() const { return std::string(responseData_.begin(), responseData_.end()); }
    const Bytes& responseData() const { return responseData_; }
    const HttpHeaders& responseHeaders() const { return responseHeaders_; }
    const std::optional<HttpError>& error() const { return error_; }
    const std::string& url() const { return url_; }
    // How many times the request started over after a time-out.
    int retryCount() const { return retryCount_; }
    // The request has come to an end: answered, failed or cancelled.
    bool isFinished() const { return state_ == State::Finished || state_ == State::Cancelled; }
    bool isCancelled() const { return state_ == State::Cancelled; }

protected:
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}
    // Puts the body this request sends, and any header that describes it, into the transfer.
    virtual void prepareBody(TransferSetup& setup) const;
    static bool hasHeader(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name);

private:
    friend class RequestQueue;
    enum class State { Ready, Running, Finished, Cancelled };

    TransferSetup makeTransferSetup() const;
    void transferEnded(TransferOutcome outcome);
    void markCancelled();
    void notify();

    std::string url_;
    std::string requestMethod_ = "GET";
    int tag_ = 0;
    double timeOutSeconds_ = 10.0;
    double attemptCeilingSeconds_ = 0;
    std::uint64_t maxResponseBytes_ = 0;
    int retriesOnTimeOut_ = 0;
    bool persistentConnection_ = true;
    bool useCookies_ = true;
    bool continueInBackground_ = false;
    std::string downloadPath_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    Bytes postBody_;

    std::weak_ptr<HttpRequestDelegate> delegate_;
    Block completionBlock_;
    Block failedBlock_;
    std::weak_ptr<RequestQueue> queue_;

    State state_ = State::Ready;
    bool silenced_ = false;
    std::uint64_t transferId_ = 0;

    int statusCode_ = 0;
    std::string statusLine_;
    HttpHeaders responseHeaders_;
    Bytes responseData_;
    std::optional<HttpError> error_;
    int retryCount_ = 0;
};

}  // namespace platform

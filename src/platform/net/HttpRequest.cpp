/*
 * Carries a request through its life on the main thread. startAsynchronous copies the settings
 * into a transfer setup for the network engine. transferEnded stores the outcome. notify delivers
 * one notice: to the delegate, then the chosen block, then the owning queue. State goes from Ready
 * to Running, then to Finished or Cancelled, and calls that find the request past their stage
 * return early.
 */
#include "platform/net/HttpRequest.h"

#include <algorithm>

#include "platform/net/NetworkEngine.h"
#include "platform/net/RequestQueue.h"
#include "platform/runtime/RunLoop.h"

namespace platform {

std::shared_ptr<HttpRequest> HttpRequest::requestWithURL(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url)));
}

double HttpRequest::attemptCeilingSeconds() const {
    // An explicit ceiling wins. Otherwise a 10 s time-out gives max(120, 60) = 120 s, and a 30 s
    // time-out gives 180 s.
    if (attemptCeilingSeconds_ > 0) {
        return attemptCeilingSeconds_;
    }
    if (timeOutSeconds_ <= 0) {
        return 0;
    }
    return std::max(kMinimumAttemptCeilingSeconds, kAttemptCeilingPerTimeOut * timeOutSeconds_);
}

std::uint64_t HttpRequest::maxResponseBytes() const {
    if (maxResponseBytes_ > 0) {
        return maxResponseBytes_;
    }
    return downloadPath_.empty() ? kDefaultMaxResponseBytes : kDefaultMaxDownloadBytes;
}

void HttpRequest::addRequestHeader(std::string name, std::string value) {
    auto existing = std::find_if(requestHeaders_.begin(), requestHeaders_.end(),
                                 [&](const auto& header) { return sameHeaderName(header.first, name); });
    if (existing != requestHeaders_.end()) {
        existing->second = std::move(value);
        return;
    }
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

bool HttpRequest::hasHeader(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return sameHeaderName(header.first, name); });
}

void HttpRequest::prepareBody(TransferSetup& setup) const {
    if (postBody_.empty()) {
        return;
    }
    setup.body = [body = postBody_]() -> std::variant<Bytes, HttpError> { return body; };
}

TransferSetup HttpRequest::makeTransferSetup() const {
    TransferSetup setup;
    setup.url = url_;
    setup.method = requestMethod_;
    setup.headers = requestHeaders_;
    setup.timeOutSeconds = timeOutSeconds_;
    setup.retriesOnTimeOut = retriesOnTimeOut_;
    setup.persistentConnection = persistentConnection_;
    setup.useCookies = useCookies_;
    setup.downloadPath = downloadPath_;
    setup.maxBodyBytes = maxResponseBytes();
    setup.attemptCeilingSeconds = attemptCeilingSeconds();
    prepareBody(setup);
    // Checked after prepareBody, so a body added by a subclass also turns GET into POST. Other
    // methods stay as set.
    if (setup.body && setup.method == "GET") {
        setup.method = "POST";
    }
    return setup;
}

void HttpRequest::startAsynchronous() {
    if (state_ != State::Ready) {
        return;
    }
    state_ = State::Running;
    // The callback's shared pointer keeps the request alive until its outcome arrives.
    transferId_ = startTransfer(makeTransferSetup(), [self = shared_from_this()](TransferOutcome outcome) {
        self->transferEnded(std::move(outcome));
    });
}

void HttpRequest::transferEnded(TransferOutcome outcome) {
    // Cancelled while the answer's notice waited its turn on the main loop: the cancellation has
    // the say, and a download goes with the outcome.
    if (state_ != State::Running) {
        return;
    }
    if (outcome.download) {
        // Only a request still running claims the file. Otherwise the file is removed when the
        // outcome is destroyed.
        outcome.download->keep();
    }
    state_ = State::Finished;
    statusCode_ = outcome.statusCode;
    statusLine_ = std::move(outcome.statusLine);
    responseHeaders_ = std::move(outcome.headers);
    responseData_ = std::move(outcome.body);
    error_ = std::move(outcome.error);
    retryCount_ = outcome.retryCount;
    notify();
}

void HttpRequest::cancel() {
    if (isFinished()) {
        return;
    }
    markCancelled();
    // A running transfer's queued outcome is then dropped by transferEnded, because the state is
    // no longer Running. Only this posted notice is delivered.
    RunLoop::main().post([self = shared_from_this()] { self->notify(); });
}

void HttpRequest::clearDelegatesAndCancel() {
    delegate_.reset();
    completionBlock_ = nullptr;
    failedBlock_ = nullptr;
    // Stops a notice already posted by an earlier cancel from reaching anyone.
    silenced_ = true;
    if (!isFinished()) {
        markCancelled();
    }
    if (auto queue = queue_.lock()) {
        queue_.reset();
        queue->requestWithdrawn(*this);
    }
}

void HttpRequest::markCancelled() {
    // Only a running request has an engine transfer to cancel; a Ready request just changes state.
    if (state_ == State::Running) {
        cancelTransfer(transferId_);
    }
    state_ = State::Cancelled;
    error_ = HttpError{HttpError::Cancelled, "The request was cancelled"};
}

void HttpRequest::notify() {
    if (silenced_) {
        return;
    }
    const bool failed = error_.has_value();
    // Both blocks are cleared before any call, so the notice fires at most once. A block that
    // holds its own request is released when this local goes.
    Block block = std::move(failed ? failedBlock_ : completionBlock_);
    completionBlock_ = nullptr;
    failedBlock_ = nullptr;
    if (auto delegate = delegate_.lock()) {
        if (failed) {
            delegate->requestFailed(*this);
        } else {
            delegate->requestFinished(*this);
        }
    }
    // The delegate may have withdrawn the request from everyone else.
    if (silenced_) {
        return;
    }
    if (block) {
        block(*this);
    }
    if (auto queue = queue_.lock()) {
        queue_.reset();
        // The link is reset before the queue is told, so the queue hears of this request once.
        queue->requestNotified(*this, failed);
    }
}

}  // namespace platform

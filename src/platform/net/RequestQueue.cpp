/*
 * Keeps a batch of shared requests and drives them. go starts a snapshot of every request, and
 * each request reports back through requestNotified when it ends or through requestWithdrawn when
 * it leaves without a notice. Both remove the request from the list. If that empties the list
 * while the batch is running, they clear the running flag and fire the batch callback a single
 * time. cancelAllOperations detaches and cancels every request without calling any callback.
 */
#include "platform/net/RequestQueue.h"

#include <algorithm>

#include "platform/runtime/RunLoop.h"

namespace platform {

std::shared_ptr<RequestQueue> RequestQueue::queue() { return std::shared_ptr<RequestQueue>(new RequestQueue()); }

void RequestQueue::addOperation(std::shared_ptr<HttpRequest> request) {
    // A weak reference, so a request can reach the queue without keeping it alive.
    request->queue_ = weak_from_this();
    requests_.push_back(request);
    if (running_) {
        request->startAsynchronous();
    }
}

void RequestQueue::go() {
    if (requests_.empty()) {
        return;
    }
    running_ = true;
    // A copy: a request that cannot start is still told later, but never from within this loop.
    const auto batch = requests_;
    for (const auto& request : batch) {
        request->startAsynchronous();
    }
}

void RequestQueue::cancelAllOperations() {
    running_ = false;
    // The requests are detached before being cancelled, so a cancel that calls back finds no queue
    // to report to.
    const auto batch = std::move(requests_);
    requests_.clear();
    for (const auto& request : batch) {
        request->queue_.reset();
        request->clearDelegatesAndCancel();
    }
}

void RequestQueue::requestNotified(HttpRequest& request, bool failed) {
    if (!remove(request)) {
        return;
    }
    // Copied, so a callback that replaces the queue's callbacks leaves the one being run intact.
    const RequestCallback callback = failed ? requestDidFail_ : requestDidFinish_;
    if (callback) {
        callback(request);
    }
    // The running check keeps a request told before go() from firing the batch notice, and
    // clearing the flag first makes that notice fire once.
    if (running_ && requests_.empty()) {
        running_ = false;
        if (auto batchDone = queueDidFinish_) {
            batchDone();
        }
    }
}

void RequestQueue::requestWithdrawn(HttpRequest& request) {
    if (!remove(request) || !running_ || !requests_.empty()) {
        return;
    }
    // The batch ended with this withdrawal, inside the caller's code: tell it from the run loop.
    running_ = false;
    RunLoop::main().post([queue = shared_from_this()] {
        if (queue->queueDidFinish_) {
            queue->queueDidFinish_();
        }
    });
}

bool RequestQueue::remove(const HttpRequest& request) {
    auto found = std::find_if(requests_.begin(), requests_.end(),
                              [&](const auto& each) { return each.get() == &request; });
    if (found == requests_.end()) {
        return false;
    }
    requests_.erase(found);
    return true;
}

}  // namespace platform

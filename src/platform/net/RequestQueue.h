#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace platform {

// A batch of requests that run together and report, on the main run loop, each request's end and
// then, once, the end of the whole batch. Keep the queue while it runs: requests do not hold it.
class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
public:
    using RequestCallback = std::function<void(HttpRequest&)>;

    static std::shared_ptr<RequestQueue> queue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Added after go(), a request starts at once and joins the running batch.
    void addOperation(std::shared_ptr<HttpRequest> request);
    // Called after the request's own delegate and blocks.
    void setRequestDidFinish(RequestCallback callback) { requestDidFinish_ = std::move(callback); }
    void setRequestDidFail(RequestCallback callback) { requestDidFail_ = std::move(callback); }
    // Called once, after the last request of the batch has been told.
    void setQueueDidFinish(std::function<void()> callback) { queueDidFinish_ = std::move(callback); }

    void go();
    // Cancels every request not yet told, silently: no request notice, no batch notice.
    void cancelAllOperations();
    // Requests added and not yet told of their end.
    std::size_t requestsCount() const { return requests_.size(); }

private:
    friend class HttpRequest;
    RequestQueue() = default;

    void requestNotified(HttpRequest& request, bool failed);
    void requestWithdrawn(HttpRequest& request);
    bool remove(const HttpRequest& request);

    std::vector<std::shared_ptr<HttpRequest>> requests_;
    bool running_ = false;
    RequestCallback requestDidFinish_;
    RequestCallback requestDidFail_;
    std::function<void()> queueDidFinish_;
};

}  // namespace platform

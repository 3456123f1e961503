/*
 * Tests RequestQueue's notices: the per-request finish and fail callbacks, the single batch-done
 * callback, a request joining after go(), and cancelAllOperations. Requests carry tags, and every
 * notice and completion block appends a line naming its tag to events_. A test can therefore check
 * both which notices came and in what order. The server answers /status/N with status N, so one
 * queue can mix successes, an HTTP error status and a refused connection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/RequestQueue.h"

using platform::HttpRequest;
using platform::RequestQueue;
using platform::RunLoop;

namespace {

class RequestQueueTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The raw string keeps the regex's backslash intact, and matches[1] holds the captured
        // digits.
        server_.server().Get(R"(/status/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            response.status = std::stoi(request.matches[1]);
            response.set_content("answer", "text/plain");
        });
        server_.start();
    }

    std::shared_ptr<HttpRequest> requestFor(const std::string& url, int tag) {
        auto request = HttpRequest::requestWithURL(url);
        request->setTag(tag);
        request->setCompletionBlock(
            [this](HttpRequest& finished) { events_.push_back("block " + std::to_string(finished.tag())); });
        return request;
    }

    void watch(RequestQueue& queue) {
        // The queue is captured by reference so the log can record how many requests were still
        // pending when each one finished.
        queue.setRequestDidFinish([this, &queue](HttpRequest& request) {
            events_.push_back("finished " + std::to_string(request.tag()) + " pending " +
                              std::to_string(queue.requestsCount()));
        });
        queue.setRequestDidFail([this](HttpRequest& request) {
            events_.push_back("failed " + std::to_string(request.tag()) + " code " +
                              std::to_string(request.error()->code));
        });
        queue.setQueueDidFinish([this] { events_.push_back("batch done"); });
    }

    std::size_t countOf(const std::string& prefix) const {
        std::size_t count = 0;
        for (const auto& event : events_) {
            // rfind from position 0 can only match at the very start, so this counts the lines
            // that begin with prefix.
            count += event.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    std::atomic<int> hits_{0};
    std::vector<std::string> events_;
    testsupport::LoopbackServer server_;
};

TEST_F(RequestQueueTest, TellsEachRequestThenTheBatchOnceAtTheEnd) {
    auto queue = RequestQueue::queue();
    watch(*queue);
    queue->addOperation(requestFor(server_.url("/status/200"), 1));
    queue->addOperation(requestFor(server_.url("/status/404"), 2));
    // Nothing listens on this port, so request 3's connection is refused and it goes to the fail
    // callback rather than finishing.
    queue->addOperation(requestFor("http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/", 3));
    queue->addOperation(requestFor(server_.url("/status/200"), 4));
    EXPECT_EQ(queue->requestsCount(), 4u);

    queue->go();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return countOf("batch done") > 0; }));
    // One more request flushes any notice still queued on the main loop, so a second batch-done,
    // if there were one, would show up in events_.
    nettest::runOneRequestThrough(server_.url("/status/200"));

    EXPECT_EQ(queue->requestsCount(), 0u);
    EXPECT_EQ(countOf("batch done"), 1u);
    EXPECT_EQ(events_.back(), "batch done");
    // The 404 counts as finished. Only the refused connection reaches the fail callback.
    EXPECT_EQ(countOf("finished "), 3u);
    EXPECT_EQ(countOf("failed 3 code 1"), 1u);
    for (int tag : {1, 2, 4}) {
        const auto block = std::find(events_.begin(), events_.end(), "block " + std::to_string(tag));
        ASSERT_NE(block, events_.end());
        ASSERT_NE(block + 1, events_.end());
        EXPECT_EQ((block + 1)->rfind("finished " + std::to_string(tag) + " pending ", 0), 0u)
            << "the request's own block comes just before the queue's callback";
    }
}

TEST_F(RequestQueueTest, RequestAddedAfterGoJoinsTheRunningBatch) {
    auto queue = RequestQueue::queue();
    watch(*queue);
    queue->addOperation(requestFor(server_.url("/status/200"), 1));
    queue->go();
    // This request is added while the batch is already running. The single batch-done must still
    // come after its notices.
    queue->addOperation(requestFor(server_.url("/status/200"), 2));

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return countOf("batch done") > 0; }));
    nettest::runOneRequestThrough(server_.url("/status/200"));

    EXPECT_EQ(countOf("finished "), 2u);
    EXPECT_EQ(countOf("batch done"), 1u);
    EXPECT_EQ(events_.back(), "batch done");
}

TEST_F(RequestQueueTest, CancelAllOperationsSilencesEveryRequestAndTheBatch) {
    auto queue = RequestQueue::queue();
    watch(*queue);
    std::vector<std::weak_ptr<HttpRequest>> watched;
    for (int tag = 0; tag < 5; ++tag) {
        auto request = requestFor(server_.url("/status/200"), tag);
        watched.push_back(request);
        queue->addOperation(std::move(request));
    }
    queue->go();

    // Cancelling straight after go(), before the loop turns, must drop every request's block,
    // every queue callback and the batch-done.
    queue->cancelAllOperations();
    EXPECT_EQ(queue->requestsCount(), 0u);
    nettest::runOneRequestThrough(server_.url("/status/200"));

    EXPECT_TRUE(events_.empty());
    for (const auto& request : watched) {
        // Expired weak pointers show that nothing kept any request alive after cancelling and
        // flushing.
        EXPECT_TRUE(request.expired());
    }
}

}  // namespace

/*
 * Tests request time-outs against a loopback server with two routes. /silent records each POST
 * body, counts the hit, then holds its answer behind a gate until tear-down. /slow streams eight
 * bytes, pausing before each one. The silent route shows that each attempt times out on its own,
 * that a retry resends the same body, and that the final notice is one failure. The slow route
 * shows that a transfer which keeps moving is not timed out, even though its total time exceeds
 * the limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

using platform::Bytes;
using platform::HttpError;
using platform::HttpRequest;

namespace {

class TimeOutTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server_.server().Post("/silent", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // Bodies are appended under mutex_ because the test reads bodiesSeen_ from its own
                // thread.
                std::lock_guard lock(mutex_);
                bodiesSeen_.push_back(request.body);
            }
            ++hits_;
            // Holds the answer until TearDown opens the gate or five seconds pass, so the client
            // meets silence for the whole attempt.
            gate_.wait();
            response.set_content("too late", "text/plain");
        });
        server_.server().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            const auto oneChunkAtATime = [](std::size_t chunk, httplib::DataSink& sink) {
                // chunk is the offset written so far. After eight one-byte writes it reaches 8 and
                // the stream ends.
                if (chunk >= 8) {
                    sink.done();
                    return true;
                }
                // The server's pace: each chunk comes well within the client's time-out.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write("x", 1);
                return true;
            };
            // Not a text type, so the server sends each chunk as it comes instead of compressing them all.
            response.set_chunked_content_provider("application/octet-stream", oneChunkAtATime);
        });
        server_.start();
    }

    // Opening the gate lets any handler still waiting return before the fixture's server is torn
    // down.
    void TearDown() override { gate_.open(); }

    std::shared_ptr<HttpRequest> silentRequest(double timeOut, int retries) {
        auto request = HttpRequest::requestWithURL(server_.url("/silent"));
        request->setRequestMethod("POST");
        request->setTimeOutSeconds(timeOut);
        request->setNumberOfTimesToRetryOnTimeout(retries);
        return request;
    }

    std::atomic<int> hits_{0};
    std::mutex mutex_;
    std::vector<std::string> bodiesSeen_;
    nettest::Gate gate_;
    testsupport::LoopbackServer server_;
};

struct RetryCase {
    const char* name;
    int retries;
};

class TimeOutRetries : public TimeOutTest, public testing::WithParamInterface<RetryCase> {};

TEST_P(TimeOutRetries, SilentServerTimesOutOncePerAttemptAndFailsAtTheEnd) {
    const double timeOut = 0.3;
    const int retries = GetParam().retries;
    auto request = silentRequest(timeOut, retries);
    const auto started = std::chrono::steady_clock::now();
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(notices->events, std::vector<std::string>{"failed"});
    EXPECT_EQ(request->error()->code, HttpError::TimedOut);
    EXPECT_EQ(request->retryCount(), retries);
    EXPECT_EQ(hits_.load(), retries + 1);
    // With 0.3 s and two retries, three attempts need at least 0.81 s (90% of 0.9 s) and must end
    // before 2.9 s.
    EXPECT_GE(elapsed.count(), timeOut * (retries + 1) * 0.9);
    EXPECT_LT(elapsed.count(), timeOut * (retries + 1) + 2.0);
}

INSTANTIATE_TEST_SUITE_P(Retries, TimeOutRetries,
                         testing::Values(RetryCase{"None", 0}, RetryCase{"One", 1}, RetryCase{"Two", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeOutTest, RetrySendsTheSameBodyAgain) {
    auto request = silentRequest(0.2, 1);
    // The length is given explicitly so the embedded NUL stays in the body: 11 bytes, the NUL,
    // then 9 more, 21 in all.
    const std::string body("field=value\0after nul", 21);
    request->setPostBody(Bytes(body.begin(), body.end()));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    std::lock_guard lock(mutex_);
    // One retry means two attempts, and each must deliver exactly the same bytes, NUL included.
    EXPECT_EQ(bodiesSeen_, (std::vector<std::string>{body, body}));
}

TEST_F(TimeOutTest, SlowTransferThatKeepsMovingDoesNotTimeOut) {
    auto request = HttpRequest::requestWithURL(server_.url("/slow"));
    // The eight 100 ms pauses add up to more than 0.5 s, yet no gap reaches it. Finishing with no
    // retry shows the limit applies to a stall in the transfer, not to its whole length.
    request->setTimeOutSeconds(0.5);
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseString(), "xxxxxxxx");
    EXPECT_EQ(request->retryCount(), 0);
}

}  // namespace

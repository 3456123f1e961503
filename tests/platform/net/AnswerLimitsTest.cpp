/*
 * Checks the limits a request keeps: the largest answer it takes, in memory or as a download; the
 * ceiling on each attempt's total time; and a time-out that counts silence rather than a slow but
 * moving transfer. A loopback server with endless, exact-size and dripping answers feeds the first
 * tests, and a slow-reading server feeds the upload. The last suite only reads settings back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"
#include "support/TempDir.h"

using platform::HttpError;
using platform::HttpRequest;

namespace {

class AnswerLimitsTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // An answer that never ends, as fast as the connection takes it.
        server_.server().Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            // Returns whatever sink.write returns, so the stream stops only when a write fails,
            // such as after the client has hung up.
            response.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.server().Get("/exactly", [](const httplib::Request& request, httplib::Response& response) {
            // Sends exactly `bytes` bytes of 'y', with the length given by set_content.
            response.set_content(std::string(std::stoul(request.get_param_value("bytes")), 'y'),
                                 "application/octet-stream");
        });
        // One byte every 100 ms, for ever: never silent for a time-out of half a second.
        server_.server().Get("/drip", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return sink.write("x", 1);
            });
        });
        server_.start();
    }

    testsupport::LoopbackServer server_;
};

TEST_F(AnswerLimitsTest, AnEndlessAnswerFailsAsTooLargeAtTheDefaultLimit) {
    auto request = HttpRequest::requestWithURL(server_.url("/endless"));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"failed"});
    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::TooLarge});
    // Even while it fails, the request never keeps more bytes in memory than the default limit.
    EXPECT_LE(request->responseData().size(), platform::kDefaultMaxResponseBytes);
}

TEST_F(AnswerLimitsTest, AnAnswerOfExactlyTheLimitArrivesAndOneByteMoreFails) {
    // The limit is inclusive: 100,000 bytes arrive whole and 100,001 fail as too large. Both
    // requests run at the same time.
    const std::uint64_t limit = 100'000;
    auto exact = HttpRequest::requestWithURL(server_.url("/exactly?bytes=100000"));
    exact->setMaxResponseBytes(limit);
    auto over = HttpRequest::requestWithURL(server_.url("/exactly?bytes=100001"));
    over->setMaxResponseBytes(limit);
    auto exactNotices = nettest::startRecorded(exact);
    auto overNotices = nettest::startRecorded(over);

    ASSERT_TRUE(nettest::runUntilNoticed(*exactNotices));
    ASSERT_TRUE(nettest::runUntilNoticed(*overNotices));
    EXPECT_EQ(exactNotices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(exact->responseData().size(), limit);
    EXPECT_EQ(overNotices->failedCodes, std::vector<int>{HttpError::TooLarge});
}

TEST_F(AnswerLimitsTest, ADownloadPastItsLimitFailsAndLeavesNoFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("answer.bin");
    auto request = HttpRequest::requestWithURL(server_.url("/endless"));
    request->setDownloadDestinationPath(path);
    // 1 << 20 is 1,048,576 bytes, which the endless answer always passes.
    request->setMaxResponseBytes(1 << 20);
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::TooLarge});
    // Neither the destination nor any temporary file may be left.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A byte every 100 ms keeps the 0.5 s time-out from ever firing, so only the 1.0 s ceiling ends
// each attempt. With one retry there are two attempts, about 2 s in all, hence at least 1.8 s and
// well under 5.
TEST_F(AnswerLimitsTest, AnAnswerThatDripsForEverEndsAtTheCeilingOfEachAttempt) {
    auto request = HttpRequest::requestWithURL(server_.url("/drip"));
    request->setTimeOutSeconds(0.5);
    request->setAttemptCeilingSeconds(1.0);
    request->setNumberOfTimesToRetryOnTimeout(1);
    const auto started = std::chrono::steady_clock::now();
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::TimedOut});
    EXPECT_EQ(request->retryCount(), 1);
    EXPECT_GE(elapsed.count(), 1.8);
    EXPECT_LT(elapsed.count(), 5.0);
}

class UploadPace : public nettest::NetTest {};

TEST_F(UploadPace, ASlowUploadWhoseBytesKeepMovingDoesNotTimeOut) {
    // About 400 kB/s: a megabyte takes two and a half seconds, five times the time-out.
    nettest::SlowReaderServer server(8 * 1024, std::chrono::milliseconds(20));
    auto request = HttpRequest::requestWithURL(server.url("/upload"));
    request->setRequestMethod("POST");
    request->setPostBody(platform::Bytes(1024 * 1024, 'u'));
    request->setTimeOutSeconds(0.5);
    const auto started = std::chrono::steady_clock::now();
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseString(), "ok");
    EXPECT_EQ(server.bodyBytesRead(), 1024u * 1024);
    // Taking longer than the time-out shows the upload went on past it because bytes kept moving.
    EXPECT_GT(elapsed.count(), 1.0);
}

// Time-out, chosen ceiling (0 means none chosen) and the expected ceiling, all in seconds.
struct CeilingCase {
    double timeOut;
    double chosen;
    double ceiling;
};

// Needs no server or run loop, because the request is only configured and never started.
class AttemptCeiling : public testing::TestWithParam<CeilingCase> {};

TEST_P(AttemptCeiling, IsSixTimesTheTimeOutAndAtLeastTwoMinutesUnlessChosen) {
    auto request = HttpRequest::requestWithURL("http://127.0.0.1/");
    request->setTimeOutSeconds(GetParam().timeOut);
    request->setAttemptCeilingSeconds(GetParam().chosen);
    EXPECT_DOUBLE_EQ(request->attemptCeilingSeconds(), GetParam().ceiling);
}

// With no chosen ceiling, the ceiling is six times the time-out but at least 120 s: 10 × 6 = 60
// gives 120, while 30 × 6 = 180 stays 180. A zero time-out gives 0, and a chosen 5 wins over the
// 120 a 10 s time-out would give.
INSTANTIATE_TEST_SUITE_P(Settings, AttemptCeiling,
                         testing::Values(CeilingCase{10, 0, 120}, CeilingCase{20, 0, 120}, CeilingCase{30, 0, 180},
                                         CeilingCase{60, 0, 360}, CeilingCase{0, 0, 0}, CeilingCase{10, 5, 5}));

}  // namespace

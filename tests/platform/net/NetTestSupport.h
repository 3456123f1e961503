#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/runtime/RunLoop.h"
#include "support/LoopbackServer.h"

namespace nettest {

// Records every notice a request gives, in order.
class NoticeRecorder : public platform::HttpRequestDelegate {
public:
    void requestFinished(platform::HttpRequest&) override { events.push_back("finished"); }
    void requestFailed(platform::HttpRequest& request) override {
        events.push_back("failed");
        failedCodes.push_back(request.error() ? request.error()->code : 0);
    }
    std::size_t count() const { return events.size(); }

    std::vector<std::string> events;
    std::vector<int> failedCodes;
};

// Starts the request with a fresh recorder as its delegate and answers the recorder.
std::shared_ptr<NoticeRecorder> startRecorded(const std::shared_ptr<platform::HttpRequest>& request);

// Runs the main loop until the recorder has heard this many notices or ten seconds have passed.
bool runUntilNoticed(const NoticeRecorder& recorder, std::size_t count = 1);

// Serves the network on the main loop without running any task, until a task waits there (the
// notice of an answer that has arrived) or ten seconds have passed.
bool serveNetworkUntilANoticeWaits();

// Runs a request through the network engine and the main loop to its end. Every notice of a
// request started and cancelled earlier has been delivered or dropped by then: notices and
// releases are tasks of the main loop, run in order. So has the file work they queued on the
// download disk queue.
void runOneRequestThrough(const std::string& url);

// Lets server handlers hold their answer until the test lets them go (or a few seconds pass, so a
// forgotten gate cannot hang the run).
class Gate {
public:
    void open();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool isOpen_ = false;
};

// Accepts TCP connections on 127.0.0.1 and closes each one without answering.
class HangUpServer {
public:
    HangUpServer();
    ~HangUpServer();
    HangUpServer(const HangUpServer&) = delete;
    HangUpServer& operator=(const HangUpServer&) = delete;
    std::string url(const std::string& path = "/") const;

private:
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Answers every request "200 ok", after reading its body at a fixed slow pace through a small
// receive buffer, so an upload's bytes keep moving but take long to go out.
class SlowReaderServer {
public:
    SlowReaderServer(std::size_t bytesPerRead, std::chrono::milliseconds pause);
    ~SlowReaderServer();
    SlowReaderServer(const SlowReaderServer&) = delete;
    SlowReaderServer& operator=(const SlowReaderServer&) = delete;
    std::string url(const std::string& path = "/") const;
    std::size_t bodyBytesRead() const { return bodyBytesRead_; }

private:
    void serve(int connection);

    std::size_t bytesPerRead_;
    std::chrono::milliseconds pause_;
    std::atomic<std::size_t> bodyBytesRead_{0};
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int unusedPort();

// Every network test starts with an empty main loop.
class NetTest : public testing::Test {
protected:
    void SetUp() override { platform::RunLoop::main().reset(); }
};

}  // namespace nettest

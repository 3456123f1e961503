/*
 * Checks that network work started off the main thread is still carried out through the main run
 * loop. A completion is delivered on the thread that turns RunLoop::main(). A transfer cancelled
 * right after it starts on another thread leaves no trace. An upload whose body comes from a slow
 * file does not stall the loop. Every test uses one loopback server whose handlers count hits in
 * hits_, so a test can tell how many requests actually reached it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "platform/net/FormDataRequest.h"
#include "platform/net/NetworkEngine.h"
#include "platform/runtime/RunLoop.h"
#include "support/TempDir.h"

using platform::HttpRequest;
using platform::RunLoop;

namespace {

class MainLoopEngine : public nettest::NetTest {
protected:
    // Handlers are registered before start(), and the server is started fresh for each test.
    // /upload answers with the size of the body it got, so a caller can see how many bytes
    // arrived.
    void SetUp() override {
        NetTest::SetUp();
        server_.server().Get("/hello", [this](const httplib::Request&, httplib::Response& response) {
            // hits_ is atomic because handlers update it while the test reads it from its own
            // thread.
            ++hits_;
            response.set_content("hello", "text/plain");
        });
        server_.server().Post("/upload", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits_;
            response.set_content(std::to_string(request.body.size()), "text/plain");
        });
        server_.start();
    }

    testsupport::LoopbackServer server_;
    std::atomic<int> hits_{0};
};

TEST_F(MainLoopEngine, ARequestStartedOnAnotherThreadRunsAndIsNoticedOnTheMainLoop) {
    auto request = HttpRequest::requestWithURL(server_.url("/hello"));
    std::thread::id noticedOn;
    request->setCompletionBlock([&](HttpRequest&) { noticedOn = std::this_thread::get_id(); });

    // The other thread is joined before the loop runs, so startAsynchronous has fully returned
    // there. Any completion can then only reach the test through the main loop run below.
    std::thread starter([&] { request->startAsynchronous(); });
    starter.join();

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return request->isFinished(); }));
    // The test body is what turns the main loop, so the completion must have run on this same
    // thread.
    EXPECT_EQ(noticedOn, std::this_thread::get_id());
    EXPECT_EQ(request->responseString(), "hello");
}

TEST_F(MainLoopEngine, ATransferStartedAndCancelledOnAnotherThreadNeverRunsNorCompletes) {
    bool completed = false;
    std::thread other([&] {
        platform::TransferSetup setup;
        setup.url = server_.url("/hello");
        const platform::TransferId id =
            platform::startTransfer(std::move(setup), [&](platform::TransferOutcome) { completed = true; });
        // The transfer is cancelled on the same thread that started it, before the main loop has
        // had any chance to turn.
        platform::cancelTransfer(id);
    });
    other.join();

    // Running one more request to its end flushes every task queued on the main loop. Any start or
    // notice of the cancelled transfer would have happened by now, so a hit count of 1 means only
    // this request reached the server.
    nettest::runOneRequestThrough(server_.url("/hello"));

    EXPECT_FALSE(completed);
    EXPECT_EQ(hits_.load(), 1);
}

// The file to upload is a named pipe whose writer waits for the main loop to turn: were the body
// read on the main thread, the loop would stand still in the read and the writer would give up.
TEST_F(MainLoopEngine, AnUploadReadFromAFileIsReadWhileTheMainLoopKeepsTurning) {
    testsupport::TempDir folder;
    const std::string pipePath = folder.file("photo.jpg");
    ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
    std::atomic<bool> loopTurned = false;
    std::atomic<bool> writerSawTheLoopTurn = false;
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The writer spins until a main-loop task sets loopTurned, giving up after five seconds.
        // writerSawTheLoopTurn records which of the two ended the wait.
        while (!loopTurned && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        writerSawTheLoopTurn = loopTurned.load();
        // Opening a FIFO for writing blocks until a reader opens it, so the upload cannot read any
        // body bytes before this point.
        const int fd = ::open(pipePath.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "0123456789", 10), 10);
        ::close(fd);
    });
    auto request = platform::FormDataRequest::requestWithURL(server_.url("/upload"));
    request->addFile(pipePath, "photo.jpg", "image/jpeg", "upfile");
    auto notices = nettest::startRecorded(request);
    // The task is posted after the request has started, so the flag only turns once the loop
    // actually runs tasks while the upload is under way.
    RunLoop::main().post([&] { loopTurned = true; });

    const bool noticed = nettest::runUntilNoticed(*notices);
    writer.join();

    ASSERT_TRUE(noticed);
    EXPECT_TRUE(writerSawTheLoopTurn);
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(hits_.load(), 1);
}

}  // namespace

/*
 * Checks cancelling at each stage of a request: before it starts, while the server holds the
 * answer, after the answer reached the network engine but before its notice, and after the notice.
 * A cancel that comes in time gives one "failed" notice with Cancelled, clearDelegatesAndCancel
 * gives none, and a download cancelled in time leaves no file of its own. The /held route counts
 * its hits and blocks on gate_, so a test can tell when the server has a request in hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/DownloadFile.h"
#include "platform/net/HttpRequest.h"
#include "support/TempDir.h"

using platform::HttpError;
using platform::HttpRequest;
using platform::RunLoop;

namespace {

class CancelTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Runs on a server thread, hence the atomic counter. It blocks until the gate opens, which
        // keeps the request in flight.
        server_.server().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            ++heldHits_;
            gate_.wait();
            response.set_content("late", "text/plain");
        });
        server_.server().Get("/quick", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("quick", "text/plain");
        });
        server_.start();
    }

    // Releases any /held handler still blocked on the gate before the fixture's server is torn
    // down.
    void TearDown() override { gate_.open(); }

    // A request whose server is still thinking about its answer.
    std::shared_ptr<HttpRequest> startHeld(std::shared_ptr<nettest::NoticeRecorder>& notices) {
        auto request = HttpRequest::requestWithURL(server_.url("/held"));
        notices = nettest::startRecorded(request);
        // Waits until the server has the request, so the cancel that follows finds it in flight.
        // This assumes no earlier /held hit.
        EXPECT_TRUE(RunLoop::main().runUntil([this] { return heldHits_ == 1; }));
        return request;
    }

    // Starts requests whose server holds its answer, told to `notices`, into `started`.
    void startHeldRequests(int count, const std::shared_ptr<nettest::NoticeRecorder>& notices,
                           std::vector<std::shared_ptr<HttpRequest>>& started) {
        for (int index = 0; index < count; ++index) {
            started.push_back(HttpRequest::requestWithURL(server_.url("/held")));
            started.back()->setDelegate(notices);
            started.back()->startAsynchronous();
        }
    }

    // A request whose answer has reached the network engine, with its notice still waiting on the
    // main loop.
    std::shared_ptr<HttpRequest> startAnswered(std::shared_ptr<nettest::NoticeRecorder>& notices) {
        auto request = HttpRequest::requestWithURL(server_.url("/quick"));
        notices = nettest::startRecorded(request);
        // Stops once the answer has arrived and its notice is waiting, without running that notice
        // on the main loop.
        EXPECT_TRUE(nettest::serveNetworkUntilANoticeWaits());
        return request;
    }

    std::atomic<int> heldHits_{0};
    nettest::Gate gate_;
    testsupport::LoopbackServer server_;
};

TEST_F(CancelTest, CancelInFlightFailsOnceWithCancelled) {
    std::shared_ptr<nettest::NoticeRecorder> notices;
    auto request = startHeld(notices);

    request->cancel();
    // cancel gives no notice by itself; the notice comes later on the main loop.
    EXPECT_EQ(notices->count(), 0u);
    // The server now answers, but the late answer must not turn the cancelled request into a
    // finished one.
    gate_.open();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    // One more full request leaves time for any second notice to arrive.
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->events, std::vector<std::string>{"failed"});
    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::Cancelled});
    EXPECT_TRUE(request->isCancelled());
    EXPECT_TRUE(request->isFinished());
}

TEST_F(CancelTest, CancelAfterTheAnswerArrivedButBeforeItsNoticeFailsOnceWithCancelled) {
    std::shared_ptr<nettest::NoticeRecorder> notices;
    auto request = startAnswered(notices);

    // The completion notice is already queued, and the cancel must still win over it.
    request->cancel();
    RunLoop::main().runUntilIdle();
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->events, std::vector<std::string>{"failed"});
    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::Cancelled});
}

TEST_F(CancelTest, CancelBeforeStartFailsOnceAndNeverRuns) {
    auto request = HttpRequest::requestWithURL(server_.url("/held"));
    auto notices = std::make_shared<nettest::NoticeRecorder>();
    request->setDelegate(notices);

    request->cancel();
    request->startAsynchronous();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::Cancelled});
    // Zero hits show the request never reached the server.
    EXPECT_EQ(heldHits_.load(), 0);
}

TEST_F(CancelTest, CancelAfterTheNoticeChangesNothing) {
    auto request = HttpRequest::requestWithURL(server_.url("/quick"));
    auto notices = nettest::startRecorded(request);
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));

    // This cancel comes too late to matter: the request stays finished, not cancelled, and keeps
    // its body.
    request->cancel();
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_FALSE(request->isCancelled());
    EXPECT_EQ(request->responseString(), "quick");
}

TEST_F(CancelTest, ClearDelegatesAndCancelInFlightGivesNoNoticeAndReleasesTheRequest) {
    std::shared_ptr<nettest::NoticeRecorder> notices;
    auto request = startHeld(notices);
    bool blockRan = false;
    request->setFailedBlock([&](HttpRequest&) { blockRan = true; });
    request->setCompletionBlock([&](HttpRequest&) { blockRan = true; });
    std::weak_ptr<HttpRequest> watched = request;

    // Neither the delegate nor either block may run. Once the test drops its pointer, nothing else
    // may keep the request alive, as the expired weak_ptr shows.
    request->clearDelegatesAndCancel();
    request.reset();
    gate_.open();
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->count(), 0u);
    EXPECT_FALSE(blockRan);
    EXPECT_TRUE(watched.expired());
}

TEST_F(CancelTest, ClearDelegatesAndCancelAfterTheAnswerArrivedButBeforeItsNoticeGivesNoNotice) {
    std::shared_ptr<nettest::NoticeRecorder> notices;
    auto request = startAnswered(notices);
    bool blockRan = false;
    request->setCompletionBlock([&](HttpRequest&) { blockRan = true; });

    request->clearDelegatesAndCancel();
    RunLoop::main().runUntilIdle();
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->count(), 0u);
    EXPECT_FALSE(blockRan);
    // The request counts as cancelled even though no notice was given.
    EXPECT_TRUE(request->isCancelled());
}

TEST_F(CancelTest, CancelledDownloadLeavesNoFileBehind) {
    testsupport::TempDir folder;
    const std::string destination = folder.file("held.txt");
    auto request = HttpRequest::requestWithURL(server_.url("/held"));
    request->setDownloadDestinationPath(destination);
    auto notices = nettest::startRecorded(request);
    ASSERT_TRUE(RunLoop::main().runUntil([this] { return heldHits_ == 1; }));
    // Letting the disk queue go idle makes sure the download's file exists before the cancel, so
    // the test sees it removed rather than never made.
    platform::downloadDiskQueue().waitUntilIdle();
    ASSERT_FALSE(std::filesystem::is_empty(folder.path()));

    request->cancel();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(CancelTest, DownloadCancelledAfterItArrivedButBeforeItsNoticeLeavesNoFileBehind) {
    testsupport::TempDir folder;
    auto request = HttpRequest::requestWithURL(server_.url("/quick"));
    request->setDownloadDestinationPath(folder.file("quick.txt"));
    auto notices = nettest::startRecorded(request);
    ASSERT_TRUE(nettest::serveNetworkUntilANoticeWaits());

    request->clearDelegatesAndCancel();
    RunLoop::main().runUntilIdle();
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->count(), 0u);
    // The file already put in place for the untaken answer is removed.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(CancelTest, DownloadCancelledWhileItsFileIsPutInPlaceLeavesTheEarlierFileAsItWas) {
    testsupport::TempDir folder;
    const std::string destination = folder.file("kept.txt");
    std::ofstream(destination) << "the earlier file";
    // All but one of the server's slots are held, so a request started after the download runs once
    // the download has left the wire.
    auto occupiers = std::make_shared<nettest::NoticeRecorder>();
    std::vector<std::shared_ptr<HttpRequest>> occupying;
    // Five held requests and the download fill the six slots the client gives this server. The
    // sixth held request can start only when the download frees its slot, so six hits mean the
    // answer is in and its file work is stuck behind the blocked disk queue.
    startHeldRequests(5, occupiers, occupying);
    ASSERT_TRUE(RunLoop::main().runUntil([this] { return heldHits_ == 5; }));
    nettest::Gate disk;
    // Blocks the disk queue, so the downloaded file cannot be put in place before the cancel.
    platform::downloadDiskQueue().async([&disk] { disk.wait(); });
    auto download = HttpRequest::requestWithURL(server_.url("/quick"));
    download->setDownloadDestinationPath(destination);
    auto notices = nettest::startRecorded(download);
    startHeldRequests(1, occupiers, occupying);
    ASSERT_TRUE(RunLoop::main().runUntil([this] { return heldHits_ == 6; }));

    download->cancel();
    disk.open();
    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    // Frees the six held requests so they finish before the test ends.
    gate_.open();
    ASSERT_TRUE(nettest::runUntilNoticed(*occupiers, 6));
    nettest::runOneRequestThrough(server_.url("/quick"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::Cancelled});
    std::ifstream kept(destination);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the earlier file");
    // Exactly one entry is left: the earlier file, with no temporary copy beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(CancelTest, RequestWaitingForAFreeSlotCanBeCancelledAndNeverRuns) {
    testsupport::LoopbackServer otherServer;
    otherServer.server().Get("/quick", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("quick", "text/plain");
    });
    otherServer.start();
    auto running = std::make_shared<nettest::NoticeRecorder>();
    std::vector<std::shared_ptr<HttpRequest>> occupying;
    // More than a server is given at once: the last request waits for a slot.
    startHeldRequests(6, running, occupying);
    ASSERT_TRUE(RunLoop::main().runUntil([this] { return heldHits_ == 6; }));
    auto waiting = HttpRequest::requestWithURL(server_.url("/held"));
    auto notices = nettest::startRecorded(waiting);

    waiting->cancel();
    // A request to a different server does not queue behind the full slots, so it completes while
    // `waiting` is still waiting, which gives the cancel time to take effect.
    nettest::runOneRequestThrough(otherServer.url("/quick"));
    gate_.open();
    ASSERT_TRUE(nettest::runUntilNoticed(*running, 6));
    nettest::runOneRequestThrough(otherServer.url("/quick"));

    EXPECT_EQ(notices->failedCodes, std::vector<int>{HttpError::Cancelled});
    EXPECT_EQ(running->events, std::vector<std::string>(6, "finished"));
    // Six hits, not seven, even after the slots free up: the cancelled request never ran.
    EXPECT_EQ(heldHits_.load(), 6);
}

}  // namespace

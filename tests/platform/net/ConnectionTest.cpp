/*
 * Checks that the persistent-connection setting decides whether three requests made one after
 * another to the same server share one connection. The server records each request's client port
 * in a set, so the number of distinct ports is the number of connections used.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

using platform::HttpRequest;

namespace {

struct ConnectionCase {
    const char* name;
    bool persistent;
    std::size_t connectionsForThreeRequests;
};

class PersistentConnection : public nettest::NetTest, public testing::WithParamInterface<ConnectionCase> {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server_.server().Get("/port", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on server threads, so the set is guarded by the mutex.
            std::lock_guard lock(mutex_);
            clientPorts_.insert(request.remote_port);
            response.set_content("ok", "text/plain");
        });
        server_.start();
    }

    std::mutex mutex_;
    std::set<int> clientPorts_;
    testsupport::LoopbackServer server_;
};

TEST_P(PersistentConnection, DecidesWhetherSequentialRequestsShareAConnection) {
    // Each request finishes before the next one starts, so a connection kept open is free to be
    // reused.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto request = HttpRequest::requestWithURL(server_.url("/port"));
        request->setShouldAttemptPersistentConnection(GetParam().persistent);
        auto notices = nettest::startRecorded(request);
        ASSERT_TRUE(nettest::runUntilNoticed(*notices));
        ASSERT_EQ(request->responseStatusCode(), 200);
    }

    std::lock_guard lock(mutex_);
    EXPECT_EQ(clientPorts_.size(), GetParam().connectionsForThreeRequests);
}

INSTANTIATE_TEST_SUITE_P(Settings, PersistentConnection,
                         testing::Values(ConnectionCase{"Persistent", true, 1},
                                         ConnectionCase{"FreshEachTime", false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Checks that a request finished against a loopback server leaves nothing behind for the plain
 * GETs that follow. Each parameter shapes that earlier request differently: method, body, extra
 * header, no persistent connection or no cookie persistence. Each earlier shape must get 200 from
 * /earlier. Then two bare GETs to /inspect must see only GET, an empty body and no X-Token. The
 * server records the client port of every /inspect call, and one distinct port shows that both
 * GETs shared a connection.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

using platform::Bytes;
using platform::HttpRequest;

namespace {

// What the request before the plain GETs does differently from them.
struct EarlierCase {
    // Used as the printed parameter and as the generated test name, so it must be a valid gtest
    // name.
    const char* name;
    // Applied to the earlier request before it starts; it only changes settings and never runs the
    // request itself.
    std::function<void(HttpRequest&)> shape;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const EarlierCase& earlier, std::ostream* out) { *out << earlier.name; }

class HandleReuse : public nettest::NetTest, public testing::WithParamInterface<EarlierCase> {
protected:
    void SetUp() override {
        NetTest::SetUp();
        auto& server = server_.server();
        // One fixed answer shared by four methods, so every earlier shape, including DELETE and
        // PUT, reaches a route and gets 200.
        const auto answer = [](const httplib::Request&, httplib::Response& response) {
            response.set_content("earlier", "text/plain");
        };
        server.Get("/earlier", answer);
        server.Post("/earlier", answer);
        server.Put("/earlier", answer);
        server.Delete("/earlier", answer);
        // The reply spells out the method, body length and X-Token value as seen by the server, so
        // any leftover from the earlier request changes the text.
        server.Get("/inspect", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The handler runs on the server's own threads while the test body reads the set,
                // so both sides take the lock.
                std::lock_guard lock(mutex_);
                inspectPorts_.insert(request.remote_port);
            }
            // A clean GET with no body and no header yields "GET body=0 token=", because a missing
            // header reads as an empty value.
            response.set_content(request.method + " body=" + std::to_string(request.body.size()) +
                                     " token=" + request.get_header_value("X-Token"),
                                 "text/plain");
        });
        server_.start();
    }

    // Uses EXPECT rather than ASSERT because this helper returns a value; a missed notice is
    // recorded and the test carries on with the request as it stands.
    std::shared_ptr<HttpRequest> run(const std::shared_ptr<HttpRequest>& request) {
        auto notices = nettest::startRecorded(request);
        EXPECT_TRUE(nettest::runUntilNoticed(*notices));
        return request;
    }

    std::mutex mutex_;
    // A set, so repeated ports collapse; two GETs over one connection leave exactly one entry.
    std::set<int> inspectPorts_;
    testsupport::LoopbackServer server_;
};

TEST_P(HandleReuse, PlainGetsAfterwardsCarryNothingOfTheRequestBefore) {
    auto earlier = HttpRequest::requestWithURL(server_.url("/earlier"));
    GetParam().shape(*earlier);
    run(earlier);
    ASSERT_EQ(earlier->responseStatusCode(), 200);

    // Two rounds are needed so that the port set can show whether a connection was reused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto plain = run(HttpRequest::requestWithURL(server_.url("/inspect")));
        EXPECT_EQ(plain->responseStatusCode(), 200);
        EXPECT_EQ(plain->responseString(), "GET body=0 token=");
    }
    // Taken so that the read does not race a handler that may still be finishing on a server
    // thread.
    std::lock_guard lock(mutex_);
    EXPECT_EQ(inspectPorts_.size(), 1u) << "the two plain GETs share one connection";
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

INSTANTIATE_TEST_SUITE_P(
    Earlier, HandleReuse,
    testing::Values(EarlierCase{"PostWithABody",
                                [](HttpRequest& request) {
                                    request.setRequestMethod("POST");
                                    request.setPostBody(bytesOf("a body"));
                                }},
                    EarlierCase{"GetWithABody", [](HttpRequest& request) { request.setPostBody(bytesOf("x")); }},
                    EarlierCase{"Head", [](HttpRequest& request) { request.setRequestMethod("HEAD"); }},
                    EarlierCase{"Put",
                                [](HttpRequest& request) {
                                    request.setRequestMethod("PUT");
                                    request.setPostBody(bytesOf("new contents"));
                                }},
                    EarlierCase{"Delete", [](HttpRequest& request) { request.setRequestMethod("DELETE"); }},
                    EarlierCase{"OwnHeader", [](HttpRequest& request) { request.addRequestHeader("X-Token", "t"); }},
                    EarlierCase{"FreshConnection",
                                [](HttpRequest& request) { request.setShouldAttemptPersistentConnection(false); }},
                    EarlierCase{"WithoutCookies",
                                [](HttpRequest& request) { request.setUseCookiePersistence(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

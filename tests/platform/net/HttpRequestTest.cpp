/*
 * Runs HttpRequest against a loopback server with routes that greet, fail, redirect, list the
 * request's headers and echo the method and body. Each test starts a request with a notice
 * recorder as delegate and drives the main run loop until the expected notice arrives. It then
 * checks the status line, headers and body, or the order of notices and blocks. Further tests use
 * weak pointers to show which objects the request keeps alive: itself until its notice, its
 * completion block only until it has run, and never its delegate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "platform/net/HttpRequest.h"

using platform::Bytes;
using platform::HttpRequest;
using platform::RunLoop;

namespace {

class HttpRequestTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        auto& server = server_.server();
        server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            // Sent with mixed case and later looked up in lower case, so the response header
            // lookup must not depend on case.
            response.set_header("X-Answer", "42");
            response.set_content("hello, world", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("it broke", "text/plain");
        });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            // A relative redirect, so following it stays on the same server.
            response.set_redirect("/hello");
        });
        server.Get("/headers", [](const httplib::Request& request, httplib::Response& response) {
            std::string seen;
            // Lists every header the server received, one per line as name=value, so tests can
            // search for what was or was not sent.
            for (const auto& [name, value] : request.headers) {
                seen += name + "=" + value + "\n";
            }
            response.set_content(seen, "text/plain");
        });
        const auto echo = [](const httplib::Request& request, httplib::Response& response) {
            // Reports the method the server actually saw, which can differ from the one set on the
            // request.
            response.set_header("X-Method", request.method);
            response.set_content(request.body, "application/octet-stream");
        };
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.Delete("/echo", echo);
        server_.start();
    }

    testsupport::LoopbackServer server_;
};

TEST_F(HttpRequestTest, GetFinishesWithStatusLineHeadersAndBody) {
    auto request = HttpRequest::requestWithURL(server_.url("/hello"));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseStatusCode(), 200);
    // The status message is the whole status line, protocol version included.
    EXPECT_EQ(request->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(request->responseString(), "hello, world");
    EXPECT_EQ(request->responseHeaders().at("x-answer"), "42");
    EXPECT_FALSE(request->error().has_value());
    EXPECT_TRUE(request->isFinished());
}

struct StatusCase {
    const char* name;
    const char* path;
    int status;
    const char* statusLine;
    const char* body;
};

class HttpErrorStatus : public HttpRequestTest, public testing::WithParamInterface<StatusCase> {};

// A 404 or 500 still counts as an answer: the request finishes, with no failure notice, and keeps
// the status and body.
TEST_P(HttpErrorStatus, IsAnAnswerThatFinishes) {
    auto request = HttpRequest::requestWithURL(server_.url(GetParam().path));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    EXPECT_EQ(request->responseStatusCode(), GetParam().status);
    EXPECT_EQ(request->responseStatusMessage(), GetParam().statusLine);
    EXPECT_EQ(request->responseString(), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpErrorStatus,
                         testing::Values(StatusCase{"NotFound", "/missing", 404, "HTTP/1.1 404 Not Found",
                                                    "no such page"},
                                         StatusCase{"ServerError", "/broken", 500,
                                                    "HTTP/1.1 500 Internal Server Error", "it broke"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpRequestTest, FollowsARedirectAndReportsTheFinalAnswer) {
    auto request = HttpRequest::requestWithURL(server_.url("/moved"));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(request->responseString(), "hello, world");
    // Only the final answer's headers remain, so the redirect's Location header is gone.
    EXPECT_EQ(request->responseHeaders().count("Location"), 0u);
}

TEST_F(HttpRequestTest, FollowsARedirectToAnotherServer) {
    testsupport::LoopbackServer other;
    // Captures the fixture so it can redirect to an absolute URL on the first server.
    other.server().Get("/elsewhere", [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server_.url("/hello"));
    });
    other.start();
    auto request = HttpRequest::requestWithURL(other.url("/elsewhere"));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseString(), "hello, world");
}

TEST_F(HttpRequestTest, BodyOfEveryByteValueRoundTrips) {
    Bytes body;
    // 768 bytes that cycle through 0 to 255 three times, so NUL, CR and LF all have to survive
    // both directions.
    for (int repeat = 0; repeat < 3; ++repeat) {
        for (int value = 0; value < 256; ++value) {
            body.push_back(static_cast<std::uint8_t>(value));
        }
    }
    auto request = HttpRequest::requestWithURL(server_.url("/echo"));
    request->setRequestMethod("POST");
    request->setPostBody(body);
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseData(), body);
}

struct MethodCase {
    const char* name;
    const char* method;
    const char* body;
    const char* methodSeen;
};

class RequestMethod : public HttpRequestTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(RequestMethod, ReachesTheServerWithItsBody) {
    const std::string body = GetParam().body;
    auto request = HttpRequest::requestWithURL(server_.url("/echo"));
    request->setRequestMethod(GetParam().method);
    request->setPostBody(Bytes(body.begin(), body.end()));
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    EXPECT_EQ(request->responseHeaders().at("X-Method"), GetParam().methodSeen);
    EXPECT_EQ(request->responseString(), body);
}

INSTANTIATE_TEST_SUITE_P(Methods, RequestMethod,
                         testing::Values(MethodCase{"GetWithABody", "GET", "a body", "POST"},
                                         MethodCase{"EmptyPost", "POST", "", "POST"},
                                         MethodCase{"Put", "PUT", "new contents", "PUT"},
                                         MethodCase{"Delete", "DELETE", "", "DELETE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpRequestTest, SendsAddedHeadersAndTheLastValueOfARepeatedOne) {
    auto request = HttpRequest::requestWithURL(server_.url("/headers"));
    request->addRequestHeader("X-Token", "first");
    // Names that differ only in case count as the same header: the later value replaces the
    // earlier one, and "first" is never sent.
    request->addRequestHeader("x-token", "second");
    request->addRequestHeader("X-Device", "phone");
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    const std::string seen = request->responseString();
    EXPECT_NE(seen.find("X-Token=second\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("first"), std::string::npos) << seen;
    EXPECT_NE(seen.find("X-Device=phone\n"), std::string::npos) << seen;
}

TEST_F(HttpRequestTest, HeaderValueCannotInjectAnotherHeader) {
    auto request = HttpRequest::requestWithURL(server_.url("/headers"));
    request->addRequestHeader("X-Name", "value\r\nX-Injected: yes");
    auto notices = nettest::startRecorded(request);

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    const std::string seen = request->responseString();
    EXPECT_EQ(seen.find("X-Injected="), std::string::npos) << seen;
    // The CR and LF are removed rather than ending the header, so the rest stays inside the X-Name
    // value.
    EXPECT_NE(seen.find("X-Name=valueX-Injected: yes\n"), std::string::npos) << seen;
}

TEST_F(HttpRequestTest, DelegateIsToldBeforeTheBlockAndBlockIsReleasedAfterwards) {
    auto request = HttpRequest::requestWithURL(server_.url("/hello"));
    auto notices = std::make_shared<nettest::NoticeRecorder>();
    // Only the block holds this object after the move below, so its expiry shows that the block
    // itself was released.
    auto blockCapture = std::make_shared<int>(0);
    std::weak_ptr<int> capturedByBlock = blockCapture;
    request->setDelegate(notices);
    request->setCompletionBlock([notices, blockCapture = std::move(blockCapture)](HttpRequest&) {
        notices->events.push_back("block");
    });
    // Never fires for a successful request, so the expected events have no failed-block entry.
    request->setFailedBlock([notices](HttpRequest&) { notices->events.push_back("failed block"); });
    request->startAsynchronous();

    // Waits for two notices: the delegate's "finished" and then the completion block's entry.
    ASSERT_TRUE(nettest::runUntilNoticed(*notices, 2));
    // Runs pending work so that the request can drop its blocks before the weak pointer is
    // checked.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(notices->events, (std::vector<std::string>{"finished", "block"}));
    EXPECT_TRUE(capturedByBlock.expired());
}

TEST_F(HttpRequestTest, RequestKeepsItselfAliveUntilItsNoticeThenGoes) {
    auto notices = std::make_shared<nettest::NoticeRecorder>();
    std::weak_ptr<HttpRequest> watched;
    {
        auto request = HttpRequest::requestWithURL(server_.url("/hello"));
        watched = request;
        request->setDelegate(notices);
        request->startAsynchronous();
    }
    // The caller's only pointer is gone, yet the request is still alive because it holds itself
    // while running.
    EXPECT_FALSE(watched.expired());

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
    // After its notice and the idle pass, the request has let itself go.
    EXPECT_TRUE(watched.expired());
}

TEST_F(HttpRequestTest, DelegateIsNotKeptAliveByTheRequest) {
    auto request = HttpRequest::requestWithURL(server_.url("/hello"));
    std::weak_ptr<nettest::NoticeRecorder> watched;
    {
        auto notices = nettest::startRecorded(request);
        watched = notices;
    }
    // The recorder dies as soon as the caller drops it, so the request held only a weak reference
    // to its delegate.
    EXPECT_TRUE(watched.expired());

    // No delegate is left to record a notice, so the loop polls isFinished instead.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return request->isFinished(); }));
    EXPECT_EQ(request->responseStatusCode(), 200);
}

TEST_F(HttpRequestTest, StartingTwiceRunsTheRequestOnce) {
    auto request = HttpRequest::requestWithURL(server_.url("/hello"));
    auto notices = nettest::startRecorded(request);
    // The second start comes while the first run is under way; the recorder must still end with
    // one "finished".
    request->startAsynchronous();

    ASSERT_TRUE(nettest::runUntilNoticed(*notices));
    // Running another request to completion gives any duplicate notice time to arrive before the
    // events are checked.
    nettest::runOneRequestThrough(server_.url("/hello"));
    EXPECT_EQ(notices->events, std::vector<std::string>{"finished"});
}

}  // namespace
